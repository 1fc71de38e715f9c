#pragma once

/** A rational approximation of tanh: x (135135 + 17325 x^2 + 378 x^4 + x^6) /
    (135135 + 62370 x^2 + 3150 x^4 + 28 x^6). Close to tanh for |x| up to about 5; unbounded
    beyond, so callers clamp or extend it. Value is a double or a vector of them. */
template <typename Value>
inline Value tanhApprox (Value x) noexcept
{
    const Value x2 = x * x;
    return x * (135135.0 + x2 * (17325.0 + x2 * (378.0 + x2))) / (135135.0 + x2 * (62370.0 + x2 * (3150.0 + 28.0 * x2)));
}
