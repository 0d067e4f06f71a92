// One frame: the clock, fast-forward, input, the task slots in their order
// and the present.
#pragma once

void RunFrame();
