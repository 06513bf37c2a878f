// The run's scratch folder. Every benchmark program has one: a fresh
// "calvarin-XXXXXX" folder in $TMPDIR (else /tmp), made before main. The
// run's TMPDIR points into it, so the benchmarks' own temporary folders and
// the files the program makes in the temporary directory land there, and so
// does Qt's runtime folder (XDG_RUNTIME_DIR), which Qt would otherwise make
// beside it and leave. The folder goes with everything in it when the run
// ends: at exit, and also when a benchmark ends the run with abort or a
// fault, or the run is interrupted (SIGINT, SIGTERM, SIGHUP).
#pragma once

#include <string>

namespace bench {

const std::string& ScratchFolder();

}  // namespace bench
