#include <gtest/gtest.h>

#include <string>

#include "core/pages/PageAddress.h"
#include "core/text/Escape.h"

namespace verdo {
namespace {

using namespace std::string_literals;

struct EscapeCase {
  std::string Text;
  std::string Escaped;   // EscapeControls
  std::string Quoted;    // QuoteName
  std::string Terminal;  // EscapeForTerminal
};

TEST(Escape, ControlsAndBytesThatArentUtf8ShowAsCEscapes) {
  const EscapeCase cases[] = {
      {"page.htm", "page.htm", "page.htm", "page.htm"},
      {"caf\xC3\xA9 \xE6\x97\xA5\tx", "caf\xC3\xA9 \xE6\x97\xA5\tx", "caf\xC3\xA9 \xE6\x97\xA5\tx",
       "caf\xC3\xA9 \xE6\x97\xA5\tx"},
      // A newline that would forge a report line, a screen clear, an OSC 52 clipboard write.
      {"a\nb", "a\\nb", "\"a\\nb\"", "a\nb"},
      {"\x1B[2J\x1B]52;c;eA==\a", "\\033[2J\\033]52;c;eA==\\a", "\"\\033[2J\\033]52;c;eA==\\a\"",
       "\\033[2J\\033]52;c;eA==\\a"},
      {"\0\b\v\f\x7F"s, "\\000\\b\\v\\f\\177", "\"\\000\\b\\v\\f\\177\"", "\\000\\b\\v\\f\\177"},
      // A lone CR would overwrite the line; CR LF is a line end on a terminal.
      {"a\rb\r\n", "a\\rb\\r\\n", "\"a\\rb\\r\\n\"", "a\\rb\r\n"},
      // C1 controls (U+009B is CSI), a Windows-1252 byte, a cut sequence, an overlong "/", a surrogate.
      {"\xC2\x9B\xC2\xA0", "\\302\\233\xC2\xA0", "\"\\302\\233\xC2\xA0\"", "\\302\\233\xC2\xA0"},
      {"caf\xE9 \xE6\x97 \xC0\xAF \xED\xA0\x80", "caf\\351 \\346\\227 \\300\\257 \\355\\240\\200",
       "\"caf\\351 \\346\\227 \\300\\257 \\355\\240\\200\"", "caf\\351 \\346\\227 \\300\\257 \\355\\240\\200"},
      // Quotes and backslashes alone stay; in a quoted name they are escaped.
      {"say \"hi\"\\", "say \"hi\"\\", "\"say \\\"hi\\\"\\\\\"", "say \"hi\"\\"},
      {"\"\n", "\"\\n", "\"\\\"\\n\"", "\"\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.Text), c.Escaped) << c.Text;
    EXPECT_EQ(QuoteName(c.Text), c.Quoted) << c.Text;
    EXPECT_EQ(EscapeForTerminal(c.Text), c.Terminal) << c.Text;
    EXPECT_EQ(EscapeControls(c.Escaped), c.Escaped) << "escaped text is plain text";
  }
}

TEST(PageAddress, CredentialsAreLeftOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://alice:S3cr3t@127.0.0.1:9/page", "http://127.0.0.1:9/page"},
      {"ftp://alice@[::1]:21/a@b.htm?x=@#@", "ftp://[::1]:21/a@b.htm?x=@#@"},
      {"HTTPS://a@b:c@host?q@r", "HTTPS://host?q@r"},
      {"http:/a:b@host/x", "http:/host/x"},
      {"http:///a:b@host", "http:///host"},
      {"a:b@host/x", "host/x"},
      {"http:a:b@host", "host"},
      {"file:///home/me/page.htm", "file:///home/me/page.htm"},
      {"http://127.0.0.1:9/p@q", "http://127.0.0.1:9/p@q"},
      {"", ""},
      {"http://", "http://"},
  };
  for (const auto& [address, shown] : cases) EXPECT_EQ(AddressWithoutCredentials(address), shown) << address;
}

}  // namespace
}  // namespace verdo
