# SPDX-License-Identifier: MIT
# cmake -DIN=source -DOUT=target -P ToCrLf.cmake: copies a text file with CR LF line ends.
file(READ ${IN} _text)
string(REPLACE "\r\n" "\n" _text "${_text}")
string(REPLACE "\n" "\r\n" _text "${_text}")
get_filename_component(_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
file(WRITE ${OUT} "${_text}")
