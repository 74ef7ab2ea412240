// Includes the header that the file after it in their batch uses without including it.
#include <vector>

int first_count() { return static_cast<int>(std::vector<int>(3).size()); }
