// Construction and destruction of the engine object: defaults, program folder, settings and
// flow files with their backups, the working folders and the language file, in that order.
#include "engine/engine.h"

#include <QByteArray>
#include <QImageWriter>
#include <QPen>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include "engine/page_table.h"
#include "geometry/cline.h"
#include "geometry/import_blocks.h"
#include "geometry/remark.h"

#include "platform/files.h"
#include "platform/message.h"
#include "platform/own_texts.h"
#include "platform/write_report.h"

Cengine theEngine;

namespace {

// A folder setting ends in a separator; settings keep the Windows form, so either counts.
std::string with_trailing_separator(std::string s) {
    if (s.empty() || (s.back() != '\\' && s.back() != '/')) s += '\\';
    return s;
}

// Creates one folder when it is missing; false when it is not there. A failure names the folder
// and the system's reason, in the language just read, and start-up goes on. In a read-only
// program folder the one line said at start covers it.
bool ensure_dir(const std::string& dir, vorn::Own failed = vorn::Own::folder_failed) {
    if (vorn::dir_exists(dir) || vorn::make_dir(dir)) return true;
    const int err = errno;
    if (!vorn::in_read_only_folder(dir))
        vorn::message_box(vorn::own_format(failed, dir.c_str(), std::strerror(err ? err : EIO)), vorn::kMsgWarning);
    return false;
}

}  // namespace

Cengine::Cengine() {
    // Texts below the engine ask it for the interface language.
    vorn::set_language_source([] { return theEngine.m_language; });
    // Settings defaults come from the record's initialisers; the folder settings' defaults:
    m_pce_save_path = ".\\mfile\\";
    m_projector_path = ".\\prfile\\";
    m_log_path = ".\\logfile\\";
    m_usb_path = ".\\usbfile\\";
    m_pen_dot = std::make_unique<QPen>(QColor(65, 65, 65), 1, Qt::DotLine);
    m_pen_solid = std::make_unique<QPen>(QColor(250, 120, 120), 1, Qt::SolidLine);
    for (flow_table& t : m_flows) t.rows = 0;
    m_flow_recording = 0;

    m_exe_dir = vorn::program_dir();
    // Files of saves that a killed run left half written; the working folders lie below.
    vorn::remove_stale_temporaries(m_exe_dir, {}, 3);

    if (load_params(0) != 0) load_params(1);
    // Jobs still run from a folder that cannot be written, but nothing of them is kept: said
    // once here (in the language just read), not as a failure of each file the run writes.
    if (!vorn::folder_writable(m_exe_dir)) {
        vorn::message_box(vorn::own_format(vorn::Own::program_dir_read_only, m_exe_dir.c_str()), vorn::kMsgWarning);
        vorn::set_read_only_folder(m_exe_dir);
    }
    if (read_flow_file("", 0) != 0) read_flow_file("", 1);
    if (m_flows[0].rows < 1) flow_add(1097, 0.0);

    make_working_dirs();
    init_lang();
}

// The program is ending: freeing the document is no edit and takes no snapshot.
Cengine::~Cengine() {
    m_no_edits = 1;
    new_document(nullptr);
}

void Cengine::make_working_dirs() {
    m_monitor_path = with_trailing_separator(m_monitor_path);
    m_monitor_dir = vorn::resolve_setting_path(m_monitor_path, m_exe_dir);
    if (m_pce_save_path.size() > 511) m_pce_save_path.resize(511);
    m_pce_save_path = with_trailing_separator(m_pce_save_path);
    m_pce_save_dir = vorn::resolve_setting_path(m_pce_save_path, m_exe_dir);

    m_old_dir = m_monitor_dir + "old/";
    static const char* const masks[10] = {"*.plt", "*.splt", "*.hpg",  "*.hpgl", "*.Zzf",
                                          "*.pce", "*.nc",   "*.json", "*.dxf",  "*.*"};
    for (int i = 0; i < 10; ++i) m_monitor_masks[i] = m_monitor_dir + masks[i];
    // A folder inside one that could not be made fails for the same reason: said once.
    if (ensure_dir(m_monitor_dir)) ensure_dir(m_old_dir);

    m_projector_path = with_trailing_separator(m_projector_path);
    m_projector_dir = vorn::resolve_setting_path(m_projector_path, m_exe_dir);
    if (ensure_dir(m_projector_dir))
        for (char d = '0'; d <= '9'; ++d) ensure_dir(m_projector_dir + d);

    m_usb_path = with_trailing_separator(m_usb_path);
    m_usb_dir = vorn::resolve_setting_path(m_usb_path, m_exe_dir);
    ensure_dir(m_usb_dir);

    m_log_path = with_trailing_separator(m_log_path);
    m_log_dir = vorn::resolve_setting_path(m_log_path, m_exe_dir);
    m_log_picture = m_log_dir + "00000.bmp";
    ensure_dir(m_log_dir, vorn::Own::log_folder_failed);

    m_pdf_dir = m_exe_dir + "pdf/";
    ensure_dir(m_pdf_dir);
}

int Cengine::message(const char* en, const char* zh, int style) const {
    if (t_task_edits) return task_message(lang_text(en, zh), style);
    return vorn::message_box(lang_text(en, zh), style);
}

int Cengine::get_encoder_clsid(const std::string& mime, unsigned char clsid[16]) const {
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    for (int i = 0; i < types.size(); ++i) {
        if (types[i].toStdString() != mime) continue;
        // Qt names its encoders by MIME type only; a name-based UUID gives each a stable id.
        const QByteArray id =
            QUuid::createUuidV5(QUuid(), QByteArray::fromStdString(mime)).toRfc4122();
        std::memcpy(clsid, id.constData(), 16);
        return i;
    }
    return -1;
}
