#pragma once
// The maker's video control of the tracker's overview camera: a widget that
// plays the camera's stream and reports each click into the picture as the
// angle offsets of the clicked point. The stream plays through libvlc,
// loaded when a control first needs it. The contract is in
// docs/video-control.md.
#include <QString>
#include <QWidget>
#include <memory>

class CLtvideo2ctrl1 : public QWidget {
    Q_OBJECT
public:
    explicit CLtvideo2ctrl1(QWidget* parent = nullptr);
    ~CLtvideo2ctrl1() override;

    // The tracker's network address; set before the video starts.
    void SetAddress(const QString& address);
    QString GetAddress() const { return m_address; }
    // Starts the stream at StreamUrl; while playback is switched off in the
    // settings the control only counts as started.
    void Start();
    void Stop();
    // 1 switches to the colour camera's stream, any other value back.
    void SetColour(long colour);
    bool IsColour() const { return m_colour; }
    bool IsStarted() const { return m_started; }
    // The stream's address: the URL pattern of the settings (the colour
    // pattern for the colour camera) with the tracker's address.
    QString StreamUrl() const;

    // The offsets of a point of the picture from its centre, in radians, by
    // the field of view of the settings: positive to the right and down.
    struct Angles {
        double horizontal = 0.0;
        double vertical = 0.0;
    };
    Angles AnglesAt(int x, int y) const;

    // Whether the player library loads and has every function the control
    // calls; `reason` tells why not.
    static bool CanLoadPlayer(QString* reason = nullptr);

signals:
    // A click into the picture: the point's angle offsets (radians), its
    // position in pixels from the top left, and a value nobody reads.
    void Click(double horizontal, double vertical, long x, long y, long unused);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Playback;

    QString m_address;
    bool m_colour = false;
    bool m_started = false;
    std::unique_ptr<Playback> m_playback;
};
