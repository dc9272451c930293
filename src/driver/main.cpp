#include "driver/run.h"
#include "layers/heap_setup.h"

// Sets up the heap before run, whose result becomes the exit status.
int main(int argc, char** argv) {
  kestrow::prepare_heap();
  return kestrow::run(argc, argv);
}
