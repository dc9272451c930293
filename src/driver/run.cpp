#include "driver/run.h"

namespace kestrow {

int run(int, char**) { return 0; }

}  // namespace kestrow
