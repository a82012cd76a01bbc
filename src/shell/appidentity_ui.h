#pragma once

// Names the application for the window system: the name shown where a window
// has no title of its own, and the version.
void setApplicationIdentity();
