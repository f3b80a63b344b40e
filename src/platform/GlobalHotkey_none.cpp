// SPDX-License-Identifier: MIT
// Platforms without a key grab: every registration fails.
#include "platform/GlobalHotkey.h"

namespace tarnix {
namespace {

class NoGlobalHotkey final : public GlobalHotkey {
public:
    using GlobalHotkey::GlobalHotkey;
    bool Register(int, int, int) override { return false; }
    void Unregister(int) override {}
};

}  // namespace

std::unique_ptr<GlobalHotkey> CreateGlobalHotkey(QObject* parent) {
    return std::make_unique<NoGlobalHotkey>(parent);
}

}  // namespace tarnix
