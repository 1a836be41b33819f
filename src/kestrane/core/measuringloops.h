#pragma once
// A driver's measuring loops (a point's samples, a scan that runs inside the
// driver) belong to the process that started them. The process opens one
// loop around each call it makes into the driver to measure, and ends it
// when it stops, pauses, finishes or starts the driver again. Every wait of
// a driver's measuring loop asks GoesOn() and leaves at once, sending
// nothing more, when its loop has been ended: one rule for every family, so
// no driver runs two loops for one tracker. Ending sends nothing to the
// instrument.
#include "framework/fiber.h"

#include <QList>
#include <QtGlobal>
#include <memory>

class MeasuringLoops {
    struct Open {
        const void* stack;
        quint64 generation;
        const void* loop;
    };
    struct State {
        quint64 generation = 0;
        QList<Open> open;
    };

public:
    // One loop, for as long as it runs inside the driver, on the stack that
    // opens it.
    class Loop {
    public:
        explicit Loop(const MeasuringLoops& loops)
            : m_state(loops.m_state), m_generation(m_state->generation) {
            m_state->open.append({Fiber::Current(), m_generation, this});
        }
        ~Loop() {
            m_state->open.removeIf([this](const Open& open) { return open.loop == this; });
        }
        Loop(const Loop&) = delete;
        Loop& operator=(const Loop&) = delete;

        // False once the process that started the loop has ended it.
        bool GoesOn() const { return m_generation == m_state->generation; }

    private:
        std::shared_ptr<State> m_state;
        quint64 m_generation;
    };

    // What a measuring loop's wait asks: false once the innermost loop opened
    // on the running stack has been ended. A measurement no loop was opened
    // for (none on this stack) goes on.
    bool GoesOn() const {
        const void* stack = Fiber::Current();
        for (qsizetype i = m_state->open.size(); i-- > 0;) {
            if (m_state->open.at(i).stack == stack)
                return m_state->open.at(i).generation == m_state->generation;
        }
        return true;
    }

    // Ends every loop running now; a loop opened later goes on.
    void EndAll() { ++m_state->generation; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
