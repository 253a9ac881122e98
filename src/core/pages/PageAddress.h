// Page addresses as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace verdo {

// The address without the user name and password it may carry, as curl
// leaves them out of what it shows: "http://alice:S3cr3t@127.0.0.1:9/page"
// gives "http://127.0.0.1:9/page". Whatever stands before the last "@" of
// the host part goes, however the address is spelled ("http:/a:b@host",
// "a:b@host/page"); an address without one is returned as it is. A password
// typed unencoded may hold "/", "?" or "#" and so seem to end the host part
// early: when that part holds a ":" not followed by a port's digits (or a
// port followed by "?" or "#") and an "@" comes later, everything up to the
// address's last "@" goes ("http://alice:pa#ss@host/" gives "http://host/",
// "http://h:80?q=a@b" gives "http://b"). A port followed by "/" is a port:
// "http://host:8080/users/@bob" is shown as it is, and so a password of
// digits then "/" ("alice:12/34@host") is read as curl reads it, a port and
// a path.
std::string AddressWithoutCredentials(std::string_view address);

// Whether the text starts with a scheme and its colon ("http:", "file:"),
// as every address does; a path doesn't.
bool NamesScheme(std::string_view text);
// Whether the text names a scheme Import takes: http, https, ftp or file, in
// any case. "C:/x.htm" or "v2:six.htm" name none: they are paths.
bool NamesImportScheme(std::string_view text);

// The file address of an absolute path: "file://" and the path, each byte
// but letters, digits, "-._~" and "/" written as %XX ("/my page.htm" gives
// "file:///my%20page.htm").
std::string FileAddress(std::string_view absolutePath);

}  // namespace verdo
