// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kx::display {

// Every button and check box of the program answers the accessibility bus with an interface
// whose actions click it, as the mouse and the Space key do. The toolkit's own toggles the
// check state without a click, so a screen reader or a UI test could set a button down without
// running its action: the control and the program's state would part. Installed once for the
// process; safe to call again.
void installButtonAccessibility();

} // namespace kx::display
