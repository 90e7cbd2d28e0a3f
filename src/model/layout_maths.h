#pragma once

namespace tarvo {

// exp and log for the map layout, from the C library's maths library, which is loaded the
// first time a layout asks: a run that lays out no map never loads it. The results are the
// library's own, so every layout is what calling it directly gives.
double layoutExp(double x);
double layoutLog(double x);

// What the two give on a system where the library cannot be loaded: within a few units in
// the last place of it, so layouts stay sound there.
double fallbackExp(double x);
double fallbackLog(double x);

}  // namespace tarvo
