#pragma once

// Stream state of an output as announced to its receivers.
enum StreamState : int {
    ST_STOP = 0,    // nothing announced, or back to rest after a static announcement
    ST_STATIC = 1,  // constant from the announced time on
    ST_RUN = 2,     // changes every sample from the announced time on
};
