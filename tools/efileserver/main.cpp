// calvarin-efileserver: runs the filing server on 127.0.0.1 until it gets
// SIGINT or SIGTERM.
//
//   calvarin-efileserver [--port N] [--state-dir DIR]
//                        [--outcome accept|reject|pending|stop] [--closed]
//                        [--csm TEXT] [--offers DIR] [--hold SECONDS]
//
// --port 0 (the default) takes a free port. The port is printed on the
// first line of standard output ("port N"); the log goes to standard error.
// The state folder receives ca.der and ca.pem, the certificate authority a
// client must trust, and dcn-next, the next declaration control number,
// which a later run in the same folder goes on from. --offers names the folder of update offers
// ("<name>.ver" beside "<name>.rtp") that datadld3x.cgi serves. --hold
// keeps each filing exchange (validation, submission, acknowledgements)
// that long, its request read and nothing answered yet, so that what the
// program shows during a transfer can be watched.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "tools/efileserver/efsServer.h"

namespace {

int Usage() {
  std::cerr << "usage: calvarin-efileserver [--port N] [--state-dir DIR]\n"
               "                            [--outcome accept|reject|pending|stop] [--closed] [--csm TEXT]\n"
               "                            [--offers DIR] [--hold SECONDS]\n";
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

// Lets a held request go once it has waited `hold`; runs until `done`.
void ReleaseHeldRequests(efsServer* server, std::chrono::seconds hold, const std::atomic<bool>* done) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kLook = std::chrono::milliseconds(50);
  Clock::time_point since{};
  while (!done->load()) {
    std::this_thread::sleep_for(kLook);
    if (server->GetStalledCount() == 0) {
      since = Clock::time_point{};
    } else if (since == Clock::time_point{}) {
      since = Clock::now();
    } else if (Clock::now() - since >= hold) {
      server->ReleaseStalls();
      since = Clock::time_point{};
    }
  }
}

int main(int argc, char** argv) {
  efsOptions options;
  std::string csm;
  unsigned long holdSeconds = 0;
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
    } else if (arg == "--hold" && hasValue) {
      char* end = nullptr;
      holdSeconds = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || holdSeconds > 3600) return Usage();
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
  std::atomic<bool> done{false};
  std::thread holder;
  if (holdSeconds > 0) {
    for (efsRoute route : {efsRoute::kValidate, efsRoute::kSubmit, efsRoute::kAck})
      server.SetFault(route, efsFault::kStall);
    holder = std::thread(ReleaseHeldRequests, &server, std::chrono::seconds(holdSeconds), &done);
  }
  std::cout << "port " << server.GetPort() << std::endl;
  std::cerr << "calvarin-efileserver: serving " << server.GetBaseUrl() << "/prod98/cgi/" << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  done = true;
  server.Stop();
  if (holder.joinable()) holder.join();
  return 0;
}
