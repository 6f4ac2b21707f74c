// Linked into a copy of convert_files for the tests: the close of its mbox file
// fails, as on a network file system.
#include "support/StreamFaults.h"

namespace {
const testsupport::FailingClose failingClose("mbox");
}  // namespace
