// SPDX-License-Identifier: MIT
// Looking for a line in a message window's view, as the window and end-to-end tests do.
#pragma once

#include <string>
#include <string_view>

#include "messages/Msg.h"

namespace tarnix::test {

inline bool HasLineWith(const TMsgForm& form, std::string_view text) {
    for (std::size_t i = 0; i < form.ViewLines.Size(); ++i)
        if (form.ViewLines.At(i).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace tarnix::test
