#pragma once

namespace vantra::wrap
{

/** The wrapped node, taking no external data: its setExternalData does nothing. */
template <typename T>
struct no_data : public T
{
    void setExternalData (const void*, int) noexcept {}
};

} // namespace vantra::wrap
