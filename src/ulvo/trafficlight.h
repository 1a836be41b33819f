#pragma once
// Beam-state lights: a red, yellow and green lamp in a housing, and a small
// single lamp for the weather source. Both report the operator's clicks.
#include <QWidget>

class TrafficLightStaticCtrl : public QWidget {
    Q_OBJECT
public:
    // The states as the system reports them ("CUR-TRAFFIC-LIGHT").
    enum State : int {
        Green = 21001,
        GreenAdm = 21002, // green with the distance from the ADM
        Red = 21005,
        Yellow = 21007,
    };

    explicit TrafficLightStaticCtrl(QWidget* parent = nullptr);

    void SetGreen() { SetState(Green); }
    void SetGreenADM() { SetState(GreenAdm); }
    void SetRed() { SetState(Red); }
    void SetYellow() { SetState(Yellow); }
    // False (and no change) for a value that is not one of the states.
    bool SetState(int state);
    int GetState() const { return m_state; }

    QSize sizeHint() const override;

signals:
    // The operator clicked the light (press and release on it).
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Lit colour of the lamp that shows `state`.
    static QColor LampColor(int state);

private:
    int m_state = Red;
    bool m_pressed = false;
};

// The same states in one small lamp.
class SmallTrafficLightStaticCtrl : public TrafficLightStaticCtrl {
    Q_OBJECT
public:
    explicit SmallTrafficLightStaticCtrl(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
