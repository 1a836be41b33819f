#pragma once
// A driver's measuring loops (a point's samples, a scan that runs inside the
// driver) belong to the process that started them. The process ends them
// when it stops, pauses, finishes or starts the driver again; a loop looks
// at its own in each wait and leaves at once, sending nothing more, when it
// has been ended. Ending sends nothing to the instrument.
#include <QtGlobal>

class MeasuringLoops {
public:
    // One loop, for as long as it runs inside the driver.
    class Loop {
    public:
        explicit Loop(const MeasuringLoops& loops)
            : m_loops(loops), m_generation(loops.m_generation) {}
        Loop(const Loop&) = delete;
        Loop& operator=(const Loop&) = delete;

        // False once the process that started the loop has ended it.
        bool GoesOn() const { return m_generation == m_loops.m_generation; }

    private:
        const MeasuringLoops& m_loops;
        quint64 m_generation;
    };

    // Ends every loop running now; a loop started later goes on.
    void EndAll() { ++m_generation; }

private:
    quint64 m_generation = 0;
};
