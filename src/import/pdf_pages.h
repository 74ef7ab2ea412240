// The page count of a PDF read from the file itself, so that the PDF import need not start a
// second converter process only to say how many pages there were.
#pragma once

#include <string>

namespace vorn {

// The pages of the PDF at path, as its page tree gives them: the count of the tree's root, where
// every node's count is the number of pages under it. -1 where the file does not settle it
// plainly, for the converter to answer: cross-reference streams, a table or an object that is
// not where the tables say, a tree whose counts disagree with its kids, a file that cannot be
// read.
int pdf_stated_pages(const std::string& path);

}  // namespace vorn
