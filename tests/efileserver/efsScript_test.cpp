// scripts/efileserver: runs the built server and points a configuration
// folder's program INI at it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "efs_test_util.h"

// POSIX leaves it to the program to declare this. It has to stand outside the unnamed namespace,
// where the same declaration would name a different variable.
extern char** environ;

namespace {

// The script running with its standard output on a pipe.
class Script {
 public:
  // Starts bash on the script with the pipe's write end as its standard output. Line then reads
  // from the other end, and Stop ends the process and collects it.
  Script(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int out[2];
    // Without a pipe nothing is started: m_pid stays -1 and m_out null, so Line gives empty text
    // and Stop gives -1.
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> argv = {"bash", CALVARIN_SOURCE_DIR "/scripts/efileserver"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    // The pointers lead into the strings of argv, so that vector must not change between here and
    // the spawn.
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    // The given variables replace the inherited ones of the same name.
    std::vector<std::string> vars = env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string inherited = *e;
      // The equals sign stays part of the name. "HOME=/x" gives "HOME=", which can't match a given
      // variable that merely begins with the same letters, such as HOMEDIR.
      const std::string name = inherited.substr(0, inherited.find('=') + 1);
      bool given = false;
      for (const std::string& v : env) given = given || v.compare(0, name.size(), name) == 0;
      if (!given) vars.push_back(inherited);
    }
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    // After a failed spawn the content of m_pid is unspecified, so it is set back to the value
    // Stop takes for no process.
    if (posix_spawn(&m_pid, "/bin/bash", &actions, nullptr, argp.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end. While it stays open, reading never
    // reaches the end of the output, and Line would wait forever once the script is gone.
    close(out[1]);
    // The stream now owns the read end, and fclose in the destructor closes both.
    m_out = fdopen(out[0], "r");
  }
  ~Script() {
    (void)Stop();
    if (m_out != nullptr) std::fclose(m_out);
  }

  // The next line of its output, without the line end; empty at the end.
  std::string Line() {
    // Holds 255 characters at most; a longer line would come back in pieces over several calls.
    char line[256];
    if (m_out == nullptr || std::fgets(line, sizeof line, m_out) == nullptr) return std::string();
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // Ends it as Ctrl+C would; its exit status.
  int Stop() {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Once the process is collected its number may be given to another one. Forgetting it lets the
    // destructor call Stop again without signalling a stranger.
    m_pid = -1;
    // A process killed by the signal gives -1. The tests expect 0, so the script has to catch
    // SIGTERM and exit by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  FILE* m_out = nullptr;
};

// The INI already has the section under the name [online] and the key as efurl, so both must be
// found whatever their case. The key is replaced in place, the missing ones are added at the
// section's end, and the other lines stay.
TEST(Script, RunsTheServerAndPointsTheProgramIniAtIt) {
  testsupport::TempDir dir;
  const std::string ini = dir / "config/calvarin/TPRWIN98.INI";
  std::filesystem::create_directories(dir / "config/calvarin");
  dir.Write("config/calvarin/TPRWIN98.INI",
            "[Options]\nSound=1\n[online]\nefurl=https://old.example/cgi/\nState=NY\n\n[Last]\nFile=a.tax\n");
  Script script({"--port", "0", "--outcome", "reject"},
                {"XDG_CONFIG_HOME=" + (dir / "config"), "EFILESERVER_STATE=" + (dir / "state"),
                 "EFILESERVER_PROGRAM=" EFILESERVER_PROGRAM});
  // Waits until the script reports its port, which port 0 leaves to the system to choose. The INI
  // is read right after, so it must be written before this line is printed.
  const std::string first = script.Line();
  ASSERT_EQ(first.rfind("port ", 0), 0u) << first;
  const int port = std::stoi(first.substr(5));
  const std::string base = "https://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(testsupport::TempDir::ReadFile(ini),
            "[Options]\nSound=1\n[online]\nEFURL=" + base + "/prod98/cgi/\nState=NY\n\n"
            "VOLUME CHECK=" + base + "/etx.ctl\n"
            "TrustedRoot=" + (dir / "state/ca.der") + "\n"
            "IPA_URL=" + base + "/adsv/CVAdSrv.asp\n"
            "Update=" + base + "/bin/onlc/datadld3x.cgi\n"
            "[Last]\nFile=a.tax\n");

  // The server runs with the outcome asked for, trusted through its CA.
  httplib::SSLClient client("127.0.0.1", port);
  client.set_ca_cert_path(dir / "state/ca.pem");
  // With verification on, the requests succeed only if the server's certificate comes from the CA
  // in the state folder and covers 127.0.0.1.
  client.enable_server_certificate_verification(true);
  auto submitted = client.Post("/prod98/cgi/efsubmit98.cgi", efstest::MakeRequest({}), "application/octet-stream");
  ASSERT_TRUE(submitted);
  auto ack = client.Get("/prod98/cgi/efack.cgi?ssn=123456789&caller=1");
  ASSERT_TRUE(ack);
  zefReplyList replies;
  ASSERT_EQ(efstest::ReadAcks(ack->body, &replies), 0);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]->codes[0].type, 6);

  // The sample update is offered: notes 1-1 to an installation of 1-0.
  auto offer = client.Post("/bin/onlc/datadld3x.cgi", "DDREQ 1\nheader 14 0 2 0 0\nitem 6 2 10 0 notes.ver\nend\n",
                           "application/octet-stream");
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->body.rfind("DDREP 1\nrecord 0 0 ", 0), 0u) << offer->body;
  // The request gives the installed version as 10, which is 1-0 without its hyphen; 1-1 is newer
  // and is therefore offered.
  EXPECT_NE(offer->body.find("Version=notes:1-1\n"), std::string::npos) << offer->body;

  EXPECT_EQ(script.Stop(), 0);
  // Drops any connection still open, so the next request has to make a new one and fails only if
  // the server itself has ended along with the script.
  client.stop();
  EXPECT_FALSE(client.Get("/etx.ctl?val"));
}

TEST(Script, AddsTheSectionToAnIniWithoutIt) {
  testsupport::TempDir dir;
  Script script({"--port", "0"}, {"XDG_CONFIG_HOME=" + (dir / "config"), "EFILESERVER_STATE=" + (dir / "state"),
                                  "EFILESERVER_PROGRAM=" EFILESERVER_PROGRAM});
  const std::string first = script.Line();
  ASSERT_EQ(first.rfind("port ", 0), 0u) << first;
  // Seeded from the template, then given the section.
  const std::string text = dir.Read("config/calvarin/TPRWIN98.INI");
  EXPECT_NE(text.find("InstDir=" CALVARIN_SOURCE_DIR "/build/run/install/lib/calvarin"), std::string::npos);
  // The key must follow the section's heading directly, with the port taken from the script's
  // first line after "port ".
  EXPECT_NE(text.find("[OnLine]\nEFURL=https://127.0.0.1:" + first.substr(5) + "/prod98/cgi/\n"), std::string::npos);
  EXPECT_EQ(script.Stop(), 0);
}

TEST(Script, HoldsTheFilingExchangesItIsAskedTo) {
  testsupport::TempDir dir;
  Script script({"--port", "0", "--hold", "1"}, {"XDG_CONFIG_HOME=" + (dir / "config"),
                                                 "EFILESERVER_STATE=" + (dir / "state"),
                                                 "EFILESERVER_PROGRAM=" EFILESERVER_PROGRAM});
  const std::string first = script.Line();
  ASSERT_EQ(first.rfind("port ", 0), 0u) << first;
  httplib::SSLClient client("127.0.0.1", std::stoi(first.substr(5)));
  client.set_ca_cert_path(dir / "state/ca.pem");
  client.enable_server_certificate_verification(true);
  using Clock = std::chrono::steady_clock;
  // The acknowledgements wait a second before they come; the volume check
  // is no filing exchange and is not held.
  Clock::time_point asked = Clock::now();
  auto ack = client.Get("/prod98/cgi/efack.cgi?ssn=123456789&caller=1");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->status, 200);
  // Only a lower limit is checked, since a busy machine can delay the answer further but can't
  // bring it sooner.
  EXPECT_GE(Clock::now() - asked, std::chrono::seconds(1));
  auto volume = client.Get("/etx.ctl?val");
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->status, 200);
  EXPECT_EQ(script.Stop(), 0);
}

}  // namespace
