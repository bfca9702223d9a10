#pragma once

// Lowers the calling thread's scheduling priority (nice 10), for work done ahead on another
// thread while the window's thread starts: on a machine with few cores the window's thread then
// keeps its core, and the work ahead uses what is left.
void LowerThisThreadsPriority();
