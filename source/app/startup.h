// Program start-up in its fixed order, the message loop and the shut-down.
#pragma once

// The whole program: start-up, then the message loop; returns the exit code.
int AppMain();
// Start-up up to the message loop; 1 when the loop is to run, 0 to return 0.
int StartUp();
int MessageLoop();
// One turn of the loop: every waiting event, then a frame or a wait. False
// once the quit message was posted.
bool PumpOnce();
// The shut-down run when the main window is destroyed.
void RunShutdown();
