// mpage, one entry of a head's page table: what the head's send list held after the page was
// appended, and the page's feed. The paging that fills it is elsewhere.
#pragma once

#include <cstdint>

struct mpage {
    int32_t plines = 0;  // polylines in the head's send list after this page
    int32_t points = 0;  // vertices in that list
    double feed = 0;     // how far the drawing moved for this page
};
