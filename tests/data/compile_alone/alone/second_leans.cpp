// Uses std::vector without its include: it compiles only after first_includes.cpp in a batch.
int second_count() { return static_cast<int>(std::vector<int>(2).size()); }
