// SPDX-License-Identifier: MIT
// Parsing of HTTP/1.x request heads and targets for the static host. Pure and total: any bytes
// give a result or an HTTP status that rejects them.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix::server {

struct HttpRequestHead {
    std::string method;
    std::string target;
    int versionMinor = 1;    // HTTP/1.<minor>
    bool keepAlive = false;  // after defaults of the version and the Connection header
    bool hasBody = false;    // Content-Length > 0 or Transfer-Encoding: we never read bodies
};

// Offset just past the blank line that ends the head in buf, or npos when it is incomplete.
// Accepts CRLF and bare LF line ends.
std::size_t FindHeadEnd(std::string_view buf);

// Parses one request head (request line and header lines, with its blank line or without).
// Returns 0 and fills out, or the status code to answer with (400, 501, 505, ...).
int ParseRequestHead(std::string_view head, HttpRequestHead& out);

// True for GET and HEAD; false for the other methods HTTP defines (answer 405). Unknown
// methods were already turned away by ParseRequestHead with 501.
bool IsServedMethod(std::string_view method);

// Splits the path of a request target (origin form or absolute form) into decoded segments,
// empty ones dropped. Returns 0, or 400 for malformed input and 403 for segments that could
// leave the folder or reach hidden files ("..", ".x", "\", encoded "/", NUL).
// trailingSlash tells whether the path ends with "/".
int DecodeTargetPath(std::string_view target, std::vector<std::string>& segments,
                     bool& trailingSlash);

// Content-Type for a file name, by its extension (any letter case).
std::string_view ContentTypeFor(std::string_view fileName);

// Date in the fixed HTTP format, e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(std::time_t t);

// "OK", "Not Found", ... for the codes this host uses.
std::string_view ReasonPhrase(int status);

}  // namespace tarnix::server
