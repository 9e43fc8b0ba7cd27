#pragma once

// Shows the foundation's messages and progress in windows. Every program (and plug-in
// library) with a widget application calls this once, before its first message.
void InstallFoundationWindows();
