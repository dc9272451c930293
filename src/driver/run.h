#pragma once

namespace kestrow {

/// One invocation of the tool: load pass, analysis pass, output pass. Returns the exit code.
int run(int argc, char** argv);

}  // namespace kestrow
