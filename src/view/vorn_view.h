// The drawing view: window state only (the drawing, settings and machine link belong to
// theEngine). Here the view object itself: its members, its initial update with the
// single-instance rule per machine number, the refusal to run from a temporary folder, its
// timers and the start file named on the command line. Painting, mouse and keys come later.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <string>

class CvornDoc;

class CvornView : public QWidget {
    Q_OBJECT
public:
    explicit CvornView(CvornDoc* doc, QWidget* parent = nullptr);
    ~CvornView() override;

    // frame_title is the main frame's title; start_file the application's start file.
    void OnInitialUpdate(const std::string& frame_title, const std::string& start_file);
    CvornDoc* GetDocument() const { return m_doc; }

    struct Point {
        int x = 0, y = 0;
    };
    Point m_drag_start, m_drag_end;
    int m_jog_active = 0;
    int m_spool_pending = 0;
    double m_head_pos[4][2] = {};
    int m_track_index[4] = {-1, -1, -1, -1};
    int m_track_point[4] = {-1, -1, -1, -1};
    int m_start_wait[4] = {};
    int m_prev_point[4] = {};
    double m_eth_pos[2] = {};
    int m_eth_state[4] = {};
    int m_sim_delay = 40;
    unsigned m_label_tick = 0;
    int m_fbk_shown[4] = {};  // the feedback code each head's pane shows

    int m_instance_fd = -1;         // the single-instance lock, kept until the process ends
    int m_refused = 0;              // 1 second instance, 2 temporary folder
    std::string m_frame_title;      // caption after the document title
    QTimer m_timer1, m_timer3;

    // Painting (view_paint.cpp): the whole view is composed in m_back, then blitted.
    int OnDraw();          // extents, then DrawAll; nothing without a document
    int DrawAll();
    int ResetRunIndex();
    QImage m_back;

protected:
    void resizeEvent(QResizeEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;

private:
    void single_instance();
    void open_start_file(const std::string& path);
    void OnTimer1();
    void OnTimer3();

    CvornDoc* m_doc;
};
