#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "handlers/Handlers.h"
#include "handlers/LoopbackServer.h"
#include "handlers/ScriptedHost.h"
#include "platform/Files.h"

namespace verdo {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Put;
using testing::ScriptedHost;
using Log = std::vector<std::string>;

const std::string kNotice =
    "\nLoading META TAGS from the internet.\nPlease wait....\n\n"
    "Status at the top right of the main window indicates progress.";

// Answers the first request with fixed bytes.
class OneShotServer : public testing::LoopbackServer {
 public:
  explicit OneShotServer(std::string response)
      : LoopbackServer([response = std::move(response)](int connection) { testing::SendAll(connection, response); }) {}
};

std::string HttpResponse(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}

// Each test runs in a folder of its own: Import writes "temp.htm" in the
// current directory.
class ImportHandler : public ::testing::Test {
 protected:
  // A page on disk and its file address, typed into Redirect URL.
  std::string Page(const std::string& bytes, const std::string& name = "page.htm") {
    Put(folder_ / name, bytes);
    return "file://" + (folder_ / name).string();
  }

  testing::CurrentFolder current_;
  const fs::path folder_ = current_.Path();
};

TEST_F(ImportHandler, FillsTheFormUpToTheHeadEndAndLeavesDone) {
  ScriptedHost host;
  host.Controls.RedirectUrl = Page(
      "<HTML>\r\n<HEAD>\r\n<TITLE>My Page</TITLE>\r\n<META NAME=\"Description\" CONTENT=\"About me\">\r\n"
      "</HEAD>\r\n<BODY>\r\n<title>Not this</title>\r\n");
  MetaTagForm expected = host.Controls;
  expected.Title = "My Page";
  expected.Description = "About me";

  handlers::OnImport(host);

  EXPECT_EQ(host.Log, (Log{"ReadForm", "ShowForm [Loading...]",
                           "ShowMessage [Import HTML Page] " + host.Controls.RedirectUrl + kNotice,
                           "ShowForm [Please Wait]", "ShowForm [Done]", "ReadForm", "ShowForm [Done]",
                           "ShowForm [Done]", "ShowForm [Done]", "ShowForm [Done]", "ShowForm [Done]"}));
  EXPECT_EQ(host.Controls, expected);
  EXPECT_EQ(host.ControlStatus, "Done");
  EXPECT_EQ(Bytes("temp.htm"), Bytes(folder_ / "page.htm"));
}

TEST_F(ImportHandler, WithoutAHeadEndReadsToTheEndAndShowsEachStoredKeyword) {
  ScriptedHost host;
  host.Controls.RedirectUrl = Page("<meta name=keywords content=\"a,,b\">\n<meta name=author content=x>");
  handlers::OnImport(host);
  const Log tail(host.Log.begin() + 5, host.Log.end());
  EXPECT_EQ(tail, (Log{"ReadForm", "ShowForm [Done]", "ShowForm [Done]", "ShowForm [Done]", "ShowForm [Done.]"}));
  EXPECT_EQ(host.Controls.Keyword(1), "a");
  EXPECT_EQ(host.Controls.Keyword(2), "b");
  EXPECT_EQ(host.Controls.Author, "") << "a last line without its line end is not read";
}

TEST_F(ImportHandler, AFailedDownloadLeavesTheFormAsItWas) {
  struct Case {
    std::string Address;
    std::string Diagnostic;
    std::string Shown = {};  // the address the notice names, when not the same
  };
  const Case cases[] = {
      {"", "OpenUrl failed: 3\n"},  // no address
      {"file://" + (folder_ / "missing.htm").string(), "OpenUrl failed: 37\n"},
      {"gopher://127.0.0.1/", "OpenUrl failed: 1\n"},  // not an accepted scheme
      {"gopher://alice:S3cr3t@127.0.0.1/", "OpenUrl failed: 1\n", "gopher://127.0.0.1/"},
      {"file://" + folder_.string() + "/", "OpenUrl failed: 37\n"},  // a folder is no page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Address);
    ScriptedHost host;
    host.Controls.RedirectUrl = c.Address;
    host.Controls.Title = "Kept";
    const MetaTagForm before = host.Controls;
    Put("temp.htm", "<title>Stale page</title>\n");
    ::testing::internal::CaptureStderr();
    handlers::OnImport(host);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Diagnostic);
    EXPECT_EQ(host.Log, (Log{"ReadForm", "ShowForm [Loading...]",
                             "ShowMessage [Import HTML Page] " + (c.Shown.empty() ? c.Address : c.Shown) + kNotice,
                             "ShowMessage [Import HTML] Error Opening File", "ShowForm [Done.]"}));
    EXPECT_EQ(host.Controls, before);
    EXPECT_EQ(Bytes("temp.htm"), "") << "no earlier or partial page stays behind";
  }
}

TEST_F(ImportHandler, AnAddressOfAnyLengthIsUsedWhole) {
  fs::path deep = folder_;
  for (int n = 0; n < 6; ++n) deep /= std::string(40, static_cast<char>('a' + n));
  fs::create_directories(deep);
  Put(deep / "page.htm", "<title>Deep page</title>\n");
  ScriptedHost host;
  host.Controls.RedirectUrl = "file://" + (deep / "page.htm").string();
  ASSERT_GT(host.Controls.RedirectUrl.size(), 250u);
  handlers::OnImport(host);
  EXPECT_EQ(host.Controls.Title, "Deep page");
}

TEST_F(ImportHandler, DownloadStoresTheBodyByteForByteAndReplacesTheFile) {
  const std::string bodies[] = {"", std::string(1023, 'x'), "a\r\nb\r\n\r\n", std::string("\0\xFF\r\x1A\n", 5),
                                std::string(3 << 20, 'z') + "\n"};
  Put("out.htm", std::string(5000, 'o'));
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.size());
    ScriptedHost host;
    EXPECT_EQ(handlers::DownloadPage(host, Page(body), "out.htm"), 1);
    EXPECT_EQ(host.Log, (Log{"ShowForm [Please Wait]", "ShowForm [Done]"}));
    EXPECT_EQ(Bytes("out.htm"), body);
  }
}

TEST_F(ImportHandler, DownloadOverHttpStoresTheBodyAndSendsTheFixedRequest) {
  const std::string body = "<title>Served</title>\r\n" + std::string(1000, '.') + std::string("\0\r\n", 3);
  OneShotServer server(HttpResponse("200 OK", body));
  ScriptedHost host;
  EXPECT_EQ(handlers::DownloadPage(host, server.Url("/p.htm"), "out.htm"), 1);
  EXPECT_EQ(Bytes("out.htm"), body);
  const std::string request = server.Request();
  EXPECT_TRUE(request.starts_with("GET /p.htm HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nUser-Agent: Verdo 1.0 Agent\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nAccept: */*\r\n"), std::string::npos) << request;
  // Nothing else but the host: no cache headers, no compression asked for.
  EXPECT_EQ(std::count(request.begin(), request.end(), '\n'), 5) << request;
}

TEST_F(ImportHandler, AnHttpErrorStatusIsAFailedDownload) {
  OneShotServer server(HttpResponse("404 Not Found", "<title>Not Found</title>\n</head>\n"));
  ScriptedHost host;
  host.Controls.RedirectUrl = server.Url("/gone.htm");
  host.Controls.Title = "Kept";
  const MetaTagForm before = host.Controls;
  ::testing::internal::CaptureStderr();
  handlers::OnImport(host);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "OpenUrl failed: 22\n");
  EXPECT_EQ(host.Controls, before);
  EXPECT_EQ(host.Log.back(), "ShowForm [Done.]");
  EXPECT_EQ(Bytes("temp.htm"), "");
}

TEST_F(ImportHandler, DownloadFailuresOfTheOutputFile) {
  const std::string address = Page("<title>x</title>\n");
  ScriptedHost host;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(handlers::DownloadPage(host, address, "no-such-folder/out.htm"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Can't open file: no-such-folder/out.htm error = 2\n");
  EXPECT_TRUE(host.Log.empty()) << "no connection is tried";
  {  // the page's writes fail at 1 KiB, as on a full disk (the captured stderr stays smaller)
    const std::string big = Page(std::string(64 * 1024, 'x'), "big.htm");
    testing::FileSizeLimit full(1024);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(handlers::DownloadPage(host, big, "out.htm"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "OpenUrl failed: 23\n");
    EXPECT_EQ(host.Log, Log{"ShowForm [Please Wait]"}) << "the address had opened; no \"Done\"";
  }
  EXPECT_FALSE(fs::exists("out.htm"));
  EXPECT_EQ(current_.Names(), (std::vector<std::string>{"big.htm", "page.htm"})) << "no scratch file stays behind";
}

TEST_F(ImportHandler, ATempFileThatIsNoRegularFileIsLeftAloneAndTheImportFails) {
  const std::string address = Page("<title>New</title>\n");
  Put(folder_ / "other.htm", "someone's file");
  std::vector<std::function<void()>> makers = {
      [] { fs::create_symlink("other.htm", "temp.htm"); },
      [] { ASSERT_EQ(::mkfifo("temp.htm", 0666), 0); },
      [] { fs::create_directory("temp.htm"); },
  };
  for (const auto& make : makers) {
    make();
    const fs::file_type type = fs::symlink_status("temp.htm").type();
    SCOPED_TRACE(static_cast<int>(type));
    ScriptedHost host;
    host.Controls.RedirectUrl = address;
    const MetaTagForm before = host.Controls;
    ::testing::internal::CaptureStderr();
    handlers::OnImport(host);  // a FIFO would hold a plain open for ever
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "OpenUrl failed: 23\n");
    EXPECT_EQ(host.Log.back(), "ShowForm [Done.]");
    EXPECT_EQ(host.Log[host.Log.size() - 2], "ShowMessage [Import HTML] Error Opening File");
    EXPECT_EQ(host.Controls, before);
    EXPECT_EQ(fs::symlink_status("temp.htm").type(), type);
    EXPECT_EQ(Bytes(folder_ / "other.htm"), "someone's file");
    EXPECT_EQ(current_.Names(), (std::vector<std::string>{"other.htm", "page.htm", "temp.htm"}));
    fs::remove("temp.htm");
  }
}

TEST_F(ImportHandler, ThePageTakesTheNameTempHtmOnlyOnceItIsWhollyIn) {
  ScriptedHost host;
  host.Controls.RedirectUrl = Page("<title>New</title>\n");
  Put("temp.htm", "<title>Earlier</title>\n");
  ASSERT_EQ(::link("temp.htm", "kept.htm"), 0);
  handlers::OnImport(host);
  EXPECT_EQ(host.Controls.Title, "New");
  EXPECT_EQ(Bytes("temp.htm"), "<title>New</title>\n");
  EXPECT_EQ(Bytes("kept.htm"), "<title>Earlier</title>\n") << "replaced by a rename, never written through";
  EXPECT_EQ(current_.Names(), (std::vector<std::string>{"kept.htm", "page.htm", "temp.htm"}));
}

TEST_F(ImportHandler, ABodyOfMoreThan64MiBIsAFailedDownload) {
  ScriptedHost host;
  host.Controls.RedirectUrl = Page("<title>Huge</title>\n");
  ASSERT_EQ(::truncate((folder_ / "page.htm").c_str(), (off_t{64} << 20) + 1), 0);
  ::testing::internal::CaptureStderr();
  handlers::OnImport(host);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "OpenUrl failed: 23\n");
  EXPECT_EQ(host.Controls.Title, "");
  EXPECT_EQ(current_.Names(), (std::vector<std::string>{"page.htm"})) << "nothing of it stays";
}

// ---- Pages in other encodings ------------------------------------------

// The answer's charset names the encoding, before the page's own declaration.
TEST_F(ImportHandler, OverHttpTheAnswersCharsetTellsTheEncoding) {
  const std::string body =
      "<html>\r\n<head>\r\n<meta charset=\"iso-8859-2\">\r\n"
      "<title>Caf\xC3\xA9 \xE2\x80\x93 5 \xE2\x82\xAC</title>\r\n"
      "<meta name=\"keywords\" content=\"\xE6\x97\xA5\xE6\x9C\xAC, \xC5\xBCubr\">\r\n</head>\r\n<body>\xFF</body>\r\n";
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  ScriptedHost host;
  host.Controls.RedirectUrl = server.Url("/cafe.htm");
  handlers::OnImport(host);
  EXPECT_EQ(host.Controls.Title, "Caf\xE9 \x96 5 \x80");
  EXPECT_EQ(host.Controls.Keyword(1), "&#26085;&#26412;");
  EXPECT_EQ(host.Controls.Keyword(2), "&#380;ubr");
  EXPECT_EQ(host.ControlStatus, "Done");
  EXPECT_TRUE(Bytes("temp.htm") == body);
}

// From a file address there is no answer's charset: the page's declaration,
// else its head section's bytes, tell.
TEST_F(ImportHandler, FromAFileTheDeclarationOrTheBytesTellTheEncoding) {
  struct Case {
    std::string Page;
    std::string Title;
  };
  const Case cases[] = {
      {"<head>\n<meta http-equiv=Content-Type content=\"text/html; "
       "charset=ISO-8859-2\">\n<TITLE>Za\xBF\xF3\xB3\xE6</TITLE>\n",
       "Za&#380;\xF3&#322;&#263;"},
      {"<head>\n<TITLE>Caf\xC3\xA9 \xE6\x97\xA5</TITLE>\n</head>\n", "Caf\xE9 &#26085;"},
      {"<head>\n<TITLE>Caf\xE9 \x80</TITLE>\n</head>\n", "Caf\xE9 \x80"},  // windows-1252: today's bytes
      {"<head>\n<TITLE>Caf\xC3\xA9 \xE9</TITLE>\n</head>\n", "Caf\xC3\xA9 \xE9"},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    host.Controls.RedirectUrl = Page(c.Page);
    handlers::OnImport(host);
    EXPECT_EQ(host.Controls.Title, c.Title) << c.Page;
    EXPECT_TRUE(Bytes("temp.htm") == c.Page);
  }
}

// The root folder (where a program that D-Bus started runs) and a folder that
// can't be written can't hold "temp.htm": it goes to the cache folder.
TEST_F(ImportHandler, WhereTheCurrentFolderCantHoldTempHtmTheCacheFolderDoes) {
  const std::string cache = folder_ / "cache";
  testing::ScopedEnvironment xdg("XDG_CACHE_HOME", cache.c_str());
  const std::string address = Page("<TITLE>Cached</TITLE>\n</HEAD>\n");
  fs::create_directory(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  for (const fs::path& where : {fs::path("/"), folder_ / "locked"}) {
    SCOPED_TRACE(where);
    if (where != "/" && ::access(where.c_str(), W_OK) == 0) continue;  // root writes anywhere
    fs::current_path(where);
    ScriptedHost host;
    host.Controls.RedirectUrl = address;
    handlers::OnImport(host);
    EXPECT_EQ(host.Controls.Title, "Cached");
    EXPECT_EQ(Bytes(cache + "/verdo/temp.htm"), Bytes(folder_ / "page.htm"));
    EXPECT_EQ(fs::status(cache + "/verdo").permissions(), fs::perms::owner_all);
    fs::remove(cache + "/verdo/temp.htm");
  }
  // A link in the cache folder's place is refused, and nothing is written through it.
  fs::remove(cache + "/verdo");
  fs::create_directory_symlink(folder_, cache + "/verdo");
  fs::current_path("/");
  ScriptedHost host;
  host.Controls.RedirectUrl = address;
  handlers::OnImport(host);
  EXPECT_EQ(host.Log.back(), "ShowForm [Done.]");
  EXPECT_EQ(host.Controls.Title, "");
  EXPECT_FALSE(fs::exists(folder_ / "temp.htm"));
}

TEST_F(ImportHandler, AUtf16PageCantBeReadAndLeavesTheFormAsItWas) {
  ScriptedHost host;
  host.Controls.RedirectUrl = Page(std::string("\xFF\xFE<\0T\0>\0x\0\n\0", 12));
  const MetaTagForm before = host.Controls;
  handlers::OnImport(host);
  EXPECT_EQ(host.Log.back(), "ShowForm [Done.]");
  EXPECT_EQ(host.Log[host.Log.size() - 2], "ShowMessage [Import HTML] Error Opening File");
  EXPECT_EQ(host.Controls, before);
}

}  // namespace
}  // namespace verdo
