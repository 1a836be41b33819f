#pragma once
// The next update sample taken as a point: asked for by the host's trigger
// (with that request's number) or by the operator (without). Its one end
// clears the ask and the number together, so nothing reaches the host for a
// request after its completion.
#include <cstdint>
#include <utility>

class PendingSample {
public:
    void AskFor(std::uint32_t request) {
        m_wanted = true;
        m_request = request;
    }
    // Asked for without a request of its own; a request waiting keeps its
    // number.
    void Want() { m_wanted = true; }
    bool IsWanted() const { return m_wanted; }
    // Clears the ask; the number of the request that waited, 0 for none.
    std::uint32_t End() {
        m_wanted = false;
        return std::exchange(m_request, 0);
    }

private:
    bool m_wanted = false;
    std::uint32_t m_request = 0;
};
