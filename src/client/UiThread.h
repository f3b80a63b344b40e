// SPDX-License-Identifier: MIT
// Objects that say "UI thread only" (TDM, the dispatcher, the server connection) check it
// where they are entered. A call from another thread (a capture callback, say) would race
// with the event loop; it ends the program at once with a message instead.
#pragma once

namespace tarnix {

// Does nothing on the thread of the application object (or before one exists).
void AssertUiThread();

}  // namespace tarnix
