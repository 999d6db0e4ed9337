// Placeholder until this part of the run is written.
#include "runner.h"

void SeedRandom(unsigned int) {}
int NextRandom() { return 0; }
void SetUpLayout() {}
