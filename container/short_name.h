// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The short (8.3) form of a file name, made up on a system that keeps none.
#include <string>
#include <string_view>

namespace lumvault {

// A bare name that already is a valid 8.3 name stays as it is (notes.txt); any other becomes an
// alias in the usual form: upper case, characters outside the 8.3 set dropped or replaced by
// "_", at most six characters, "~1", then "." and at most three extension characters
// ("REPORT~1.DOC" for report.docx). Never longer than 12 characters.
std::string ShortName83(std::string_view bareName);

// A valid 8.3 name as it stands: one to eight name characters, then optionally "." and one to
// three more; letters, digits and !#$%&'()-@^_`{}~ only.
bool IsPlainShortName(std::string_view name);

// The name stored in a picture is only used as a file name when it is a plain 8.3 name of
// printable ASCII characters without path separators (it may carry escape sequences, newlines
// or "..", put there by whoever made the picture); otherwise "restored".
std::string UsableStoredName(std::string_view stored);

}  // namespace lumvault
