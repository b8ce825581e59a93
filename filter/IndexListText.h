#pragma once
// The index dialog's reading of the list the user typed. Its own rule, not the dataset's: the
// dialog splits as a string list reads delimited text (';' between items, '"' quoting, and in
// this non-strict mode spaces and control characters also ending an item), while the dataset
// splits its IndexFieldNames at every ';' and trims each name. So a list the dialog accepts can
// still be refused by the dataset (an item naming a field in quotes with a space, say); the
// index edit's change handler reports that. Qt-free, so that the fuzzer drives this very code.
#include <string>
#include <string_view>
#include <vector>

// The items of `text` as the dialog checks them and the range grid lists them.
std::vector<std::string> SplitIndexDialogList(std::string_view text);

// The dialog's answer tidied: " ;" and then "; " replaced by ";" until none is left, so that the
// spaces next to a ';' vanish and every other space stays.
std::string TidyIndexDialogAnswer(std::string text);
