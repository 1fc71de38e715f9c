#pragma once

/** How finely the engine oversamples the lathe. The values are the ones the product stores:
    the "Quality" parameter offers eco and precise; highest is chosen for offline renders. */
enum class Quality
{
    eco = 0,
    precise = 1,
    highest = 2
};
