// The label-head server's sockets in the main window's event loop: a notifier for the listening
// socket and each connection, and the idle connections closed. The protocol is app/label_server.cpp.
#include "app/ui/main_frame.h"

#include <QSocketNotifier>
#include <QTimer>

#include "engine/engine.h"

int CMainFrame::StartLabelServer() {
    m_label_server = std::make_unique<LabelServer>(theEngine);
    if (m_label_server->start(label_server_port()) != 0) {
        m_label_server.reset();
        return 1;
    }
    const int l = m_label_server->listen_socket();
    auto* n = new QSocketNotifier(l, QSocketNotifier::Read, this);
    m_label_notifiers[l] = n;
    connect(n, &QSocketNotifier::activated, this, [this, n] {
        bool failed = false;
        for (int s : m_label_server->on_accept(&failed)) watch_label_socket(s);
        // A failing accept leaves its connection queued: look again in a moment, not at once.
        if (failed) {
            n->setEnabled(false);
            QTimer::singleShot(1000, n, [n] { n->setEnabled(true); });
        }
    });
    // Extra connections that stay silent are closed, so they never hold the label output off.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        if (!m_label_server) return;
        for (int s : m_label_server->close_idle()) {
            auto it = m_label_notifiers.find(s);
            if (it == m_label_notifiers.end()) continue;
            it->second->setEnabled(false);
            it->second->deleteLater();
            m_label_notifiers.erase(it);
        }
    });
    idle->start(1000);
    return 0;
}

void CMainFrame::watch_label_socket(int s) {
    auto* n = new QSocketNotifier(s, QSocketNotifier::Read, this);
    m_label_notifiers[s] = n;
    connect(n, &QSocketNotifier::activated, this, [this, s] { OnLabelSocketReadable(s); });
}

void CMainFrame::OnLabelSocketReadable(int s) {
    auto it = m_label_notifiers.find(s);
    if (it == m_label_notifiers.end() || !m_label_server) return;
    QSocketNotifier* n = it->second;
    switch (m_label_server->on_readable(s)) {
    case LabelServer::Read::closed:
        // The number may come back with the next connection: its notifier goes first.
        n->setEnabled(false);
        m_label_notifiers.erase(it);
        n->deleteLater();
        break;
    case LabelServer::Read::waiting:
        // The label output reads those bytes; meanwhile the notifier would fire without end.
        n->setEnabled(false);
        QTimer::singleShot(200, n, [n] { n->setEnabled(true); });
        break;
    case LabelServer::Read::open: break;
    }
}
