// calvarin-efileserver: runs the filing server on 127.0.0.1 until it gets
// SIGINT or SIGTERM.
//
//   calvarin-efileserver [--port N] [--state-dir DIR]
//                        [--outcome accept|reject|pending|stop] [--closed]
//                        [--csm TEXT] [--offers DIR]
//
// --port 0 (the default) takes a free port. The port is printed on the
// first line of standard output ("port N"); the log goes to standard error.
// The state folder receives ca.der and ca.pem, the certificate authority a
// client must trust. --offers names the folder of update offers
// ("<name>.ver" beside "<name>.rtp") that datadld3x.cgi serves.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/efileserver/efsServer.h"

namespace {

int Usage() {
  std::cerr << "usage: calvarin-efileserver [--port N] [--state-dir DIR]\n"
               "                            [--outcome accept|reject|pending|stop] [--closed] [--csm TEXT]\n"
               "                            [--offers DIR]\n";
  return 2;
}

bool ParseOutcome(const std::string& word, efsOutcome* outcome) {
  if (word == "accept") *outcome = efsOutcome::kAccept;
  else if (word == "reject") *outcome = efsOutcome::kReject;
  else if (word == "pending") *outcome = efsOutcome::kPending;
  else if (word == "stop") *outcome = efsOutcome::kStop;
  else return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  efsOptions options;
  std::string csm;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      char* end = nullptr;
      const unsigned long port = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || port > 65535) return Usage();
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--state-dir" && hasValue) {
      options.stateDir = argv[++i];
    } else if (arg == "--outcome" && hasValue) {
      if (!ParseOutcome(argv[++i], &options.outcome)) return Usage();
    } else if (arg == "--csm" && hasValue) {
      csm = argv[++i];
    } else if (arg == "--offers" && hasValue) {
      options.offersDir = argv[++i];
    } else if (arg == "--closed") {
      options.closed = true;
    } else {
      return Usage();
    }
  }
  options.log = [](const std::string& line) { std::cerr << line << std::endl; };

  // The serving threads inherit the mask; only this thread takes the signals.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  efsServer server;
  if (const zbsStatus status = server.Start(options); status != 0) {
    std::cerr << "calvarin-efileserver: cannot start on port " << options.port << " (status " << status << ")\n";
    return 1;
  }
  server.SetCsmText(csm);
  std::cout << "port " << server.GetPort() << std::endl;
  std::cerr << "calvarin-efileserver: serving " << server.GetBaseUrl() << "/prod98/cgi/" << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  server.Stop();
  return 0;
}
