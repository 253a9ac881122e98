#include <gtest/gtest.h>

#include <string>

#include "core/pages/PageAddress.h"
#include "core/text/Escape.h"

namespace verdo {
namespace {

using namespace std::string_literals;

TEST(Escape, ControlsAndBytesThatArentUtf8ShowAsCEscapes) {
  const std::string cases[][3] = {
      // the text, EscapeControls, QuoteName
      {"caf\xC3\xA9\tx.htm", "caf\xC3\xA9\tx.htm", "caf\xC3\xA9\tx.htm"},
      // A newline that forges a report line; a screen clear, an OSC 52 clipboard write.
      {"a\nb\r\n", "a\\nb\\r\\n", "\"a\\nb\\r\\n\""},
      {"\x1B[2J\x1B]52;c;eA==\a\0\b\v\f\x7F"s, "\\033[2J\\033]52;c;eA==\\a\\000\\b\\v\\f\\177",
       "\"\\033[2J\\033]52;c;eA==\\a\\000\\b\\v\\f\\177\""},
      // U+009B (CSI) but not U+00A0; a Windows-1252 byte, a cut sequence, an overlong "/", a surrogate.
      {"\xC2\x9B\xC2\xA0\xE9\xE6\x97 \xC0\xAF\xED\xA0\x80",
       "\\302\\233\xC2\xA0\\351\\346\\227 \\300\\257\\355\\240\\200",
       "\"\\302\\233\xC2\xA0\\351\\346\\227 \\300\\257\\355\\240\\200\""},
      {"say \"hi\"\\", "say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
  };
  for (const auto& [text, escaped, quoted] : cases) {
    EXPECT_EQ(EscapeControls(text), escaped) << text;
    EXPECT_EQ(QuoteName(text), quoted) << text;
  }
  // On a terminal line ends stay; a lone CR would overwrite the line.
  EXPECT_EQ(EscapeForTerminal("a\nb\r\n\rc\x1B\xE9"), "a\nb\r\n\\rc\\033\\351");
}

TEST(PageAddress, CredentialsAreLeftOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://alice:S3cr3t@127.0.0.1:9/page", "http://127.0.0.1:9/page"},
      {"ftp://alice@[::1]:21/a@b.htm?x=@#@", "ftp://[::1]:21/a@b.htm?x=@#@"},
      {"HTTPS://a@b:c@host?q@r", "HTTPS://host?q@r"},
      {"http:/a:b@host/x", "http:/host/x"},
      {"a:b@host/x", "host/x"},
      {"file:///home/me/page.htm", "file:///home/me/page.htm"},
      {"http://", "http://"},
      // A password holding "#", "?" or "/" unencoded; "@" only past a host and port.
      {"http://alice:pa#ss@127.0.0.1:9/", "http://127.0.0.1:9/"},
      {"http://alice:p?a/s#s@host/a@b", "http://b"},
      {"http://alice:12#34@host/", "http://host/"},
      {"a:b/c@host/x", "host/x"},
      {"http://127.0.0.1:8080/users/@bob?to=a@b#@", "http://127.0.0.1:8080/users/@bob?to=a@b#@"},
      {"http://[::1]:80/a@b", "http://[::1]:80/a@b"},
      {"file:///C:/a@b.htm", "file:///C:/a@b.htm"},
  };
  for (const auto& [address, shown] : cases) EXPECT_EQ(AddressWithoutCredentials(address), shown) << address;
}

TEST(PageAddress, AnAddressNamesItsSchemeAPathBecomesAFileAddress) {
  for (const char* address : {"http://x/", "file:///p.htm", "svn+ssh:x", "a:b@host/page"})
    EXPECT_TRUE(NamesScheme(address)) << address;
  for (const char* path : {"/p.htm", "p.htm", "./a:b", "127.0.0.1:9/p", ":x", "1a:x"})
    EXPECT_FALSE(NamesScheme(path)) << path;
  // Import takes four schemes; a drive letter or a colon in a file's name isn't one.
  for (const char* address : {"http://x/", "HTTPS://x/", "Ftp://x/", "file:///p.htm"})
    EXPECT_TRUE(NamesImportScheme(address)) << address;
  for (const char* path : {"C:/x.htm", "v2:six.htm", "svn+ssh:x", "a:b@host/page", "/p.htm"})
    EXPECT_FALSE(NamesImportScheme(path)) << path;
  EXPECT_EQ(FileAddress("/my site/caf\xc3\xa9%.htm"), "file:///my%20site/caf%C3%A9%25.htm");
}

}  // namespace
}  // namespace verdo
