#pragma once
// Tests of what a real X server shows: a test runs itself again in a child
// process on the xcb platform, against an Xvfb of its own (a free display
// found by the server, no TCP), with or without a window manager (openbox).

// True in the child: the test main then keeps the xcb platform.
bool OnOwnXServer();

// Runs the current test again in a child process on a new X server, with
// openbox on it when `windowManager`; a test failure (with the child's output)
// when the child fails. Skips the test where Xvfb, openbox or xprop is not
// installed.
void RunCurrentTestOnOwnXServer(bool windowManager);
