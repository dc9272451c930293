#pragma once
// Fault injection for the end-to-end tests and tools/fault_cases.sh, and nothing else: a run reads the
// environment variable KESTROW_TEST_FAULT once, and without it every call here is a no-op. It lets a test
// make a failure happen at a named moment of a run, deterministically, where the real cause (a full disk,
// a signal in the middle of the final renames) cannot be arranged on demand.
//
//   KESTROW_TEST_FAULT=<fault>@<moment>[:<n>][,...]     (n counts from 1, default 1; up to four faults)
//
//   fault   a signal name (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGKILL): raised right after the moment;
//           "oom": std::bad_alloc thrown right after the moment, as by an allocation that failed;
//           an error name (EIO, ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, ENAMETOOLONG, EBUSY, EXDEV):
//           the operation of the moment fails with it.
//   moment  "create": the n-th temporary output file is created;
//           "close": the n-th output file is closed (on whichever thread writes it);
//           "link": the n-th file an output replaces gets its second name in the final commit (an error
//           here makes the commit move the file away instead, as on a file system without hard links);
//           "rename": the n-th output is renamed to its name in the final commit.

namespace kestrow {

/// The moments a fault can be injected at.
enum class FaultMoment { Create, Close, Link, Rename };

/// The error the operation of this occurrence of `moment` fails with, or 0 (also when the fault is a
/// signal or "oom"). Counts the occurrence.
int test_fault_error(FaultMoment moment);

/// Raises the signal or makes the failing allocation when this occurrence of `moment` is the chosen one.
/// Call it right after test_fault_error() for the same occurrence.
void test_fault_after(FaultMoment moment);

}  // namespace kestrow
