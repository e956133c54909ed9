#include "gui/mail/profile_editor.h"

#include "gui/widgets/folder_dialogs.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/view_only.h"
#include "mail/mail_secrets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

struct LineField {
  const char* column;
  const char* caption;
  const char* object;
};

const LineField kLines[] = {
    {"USERID", "SMTP User ID", "EditUserId"},
    {"IP", "SMTP IP Address", "EditIp"},
    {"NAME", "SMTP User Name", "EditName"},
    {"EMAIL", "SMTP Email Address", "EditEmail"},
    {"DATAPATH", "Data path", "EditDataPath"},
    {"LOTUS_SERVER_NAME", "Lotus Server Name", "EditLotusServer"},
    {"LOTUS_USER_NAME", "Lotus User Name", "EditLotusUser"},
    {"LOTUS_FILE_NAME", "Lotus Notes DB Name", "EditLotusFile"},
    {"DESC1", "IRAS Subject", "EditDesc1"},
    {"DESC2", "IRAS Password Subject", "EditDesc2"},
    {"CLIENT_EMAIL", "Client email", "EditClientEmail"},
    {"TEMPFOLDER", "Temp Directory", "EditTempFolder"},
};

QString q(const char* s) { return QString::fromLatin1(s); }

}  // namespace

ProfileEditor::ProfileEditor(data::Database& db, const session::YearContext& context,
                             QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormProfile"));
  setWindowTitle(profile_editor_text::kTitle);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(profile_editor_text::kHeading, this);
  heading->setObjectName(QStringLiteral("LabelHeading"));
  layout->addWidget(heading);

  // The row as a grid, whose pop-up deletes it without asking.
  m_grid = new QTableWidget(0, 4, this);
  m_grid->setObjectName(QStringLiteral("GridProfile"));
  m_grid->setHorizontalHeaderLabels(
      {QStringLiteral("SMTP User ID"), QStringLiteral("SMTP IP Address"),
       QStringLiteral("SMTP Email Address"), QStringLiteral("Protocal")});
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->verticalHeader()->hide();
  m_grid->setMaximumHeight(m_grid->horizontalHeader()->sizeHint().height() +
                           m_grid->verticalHeader()->defaultSectionSize() + 8);
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("PopupProfile"));
  m_deleteRecord = popup->addAction(QStringLiteral("Delete Record"));
  m_deleteRecord->setObjectName(QStringLiteral("ActionDeleteRecord"));
  connect(m_deleteRecord, &QAction::triggered, this, &ProfileEditor::deleteRecord);
  connect(m_grid, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint& at) { popup->popup(m_grid->viewport()->mapToGlobal(at)); });
  layout->addWidget(m_grid);

  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(tabs);
  auto* entry = new QWidget(tabs);
  entry->setObjectName(QStringLiteral("PageEntrySetup"));
  tabs->addTab(entry, QStringLiteral("Entry Setup"));
  auto* form = new QFormLayout(entry);
  for (const LineField& f : kLines) {
    auto* edit = new QLineEdit(entry);
    edit->setObjectName(q(f.object));
    m_lines[q(f.column)] = edit;
    if (q(f.column) == QLatin1String("DATAPATH")) {
      auto* row = new QWidget(entry);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->addWidget(edit);
      m_browse = new QPushButton(QStringLiteral("..."), row);
      m_browse->setObjectName(QStringLiteral("ButtonDataPath"));
      h->addWidget(m_browse);
      form->addRow(q(f.caption), row);
      connect(m_browse, &QPushButton::clicked, this, [this, edit] {
        if (auto chosen = DirectorySearchDialog::choose(this)) edit->setText(*chosen);
      });
    } else {
      form->addRow(q(f.caption), edit);
    }
    if (q(f.column) == QLatin1String("EMAIL")) {
      m_password = new QLineEdit(entry);
      m_password->setObjectName(QStringLiteral("EditPassword"));
      m_password->setEchoMode(QLineEdit::Password);
      m_password->setPlaceholderText(QStringLiteral("kept in the keychain"));
      form->addRow(QStringLiteral("SMTP Password"), m_password);
    }
    if (q(f.column) == QLatin1String("LOTUS_USER_NAME")) {
      m_lotusPassword = new QLineEdit(entry);
      m_lotusPassword->setObjectName(QStringLiteral("EditLotusPassword"));
      m_lotusPassword->setEchoMode(QLineEdit::Password);
      m_lotusPassword->setPlaceholderText(QStringLiteral("kept in the keychain"));
      form->addRow(QStringLiteral("Lotus Notes Password"), m_lotusPassword);
    }
  }

  auto* channel = new QGroupBox(QStringLiteral("Protocal"), entry);
  channel->setObjectName(QStringLiteral("RadioGroupProtocal"));
  auto* radios = new QHBoxLayout(channel);
  m_protocal = new QButtonGroup(this);
  const std::pair<const char*, int> channels[] = {
      {"EXCHANGE SERVER", 0}, {"LOTUS NOTES", 1}, {"SMTP", 2}};
  for (const auto& [caption, id] : channels) {
    auto* b = new QRadioButton(q(caption), channel);
    b->setObjectName(QStringLiteral("RadioProtocal%1").arg(id));
    m_protocal->addButton(b, id);
    radios->addWidget(b);
  }
  form->addRow(channel);
  m_login = new QCheckBox(QStringLiteral("Login Required"), entry);
  m_login->setObjectName(QStringLiteral("CheckLoginRequired"));
  form->addRow(m_login);
  auto* functions = new QListWidget(entry);
  functions->setObjectName(QStringLiteral("ListFunction"));
  functions->addItems(mail::placeholderList());
  functions->setMaximumHeight(96);
  m_functions = functions;
  form->addRow(QStringLiteral("List of Function"), functions);

  auto memoTab = [&](const char* caption, const char* object) {
    auto* memo = new QPlainTextEdit(tabs);
    memo->setObjectName(q(object));
    tabs->addTab(memo, q(caption));
    return memo;
  };
  m_memo = memoTab("Body Messages of IRAS Email (PDF)", "MemoBody");
  m_memo2 = memoTab("Body Messages of Password Sending", "MemoPassword");
  m_memo3 = memoTab("Body Messages of Password File", "MemoPasswordFile");
  // A placeholder picked from the list goes into the body being written.
  connect(functions, &QListWidget::itemDoubleClicked, this, [this, tabs](QListWidgetItem* item) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(tabs->currentWidget()); memo && m_editing)
      memo->insertPlainText(item->text());
  });

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* caption, const char* object) {
    auto* b = new QPushButton(q(caption), this);
    b->setObjectName(q(object));
    buttons->addWidget(b);
    return b;
  };
  m_new = button("&New", "ButtonNew");
  m_edit = button("&Edit", "ButtonEdit");
  m_save = button("&Save", "ButtonSave");
  m_cancel = button("&Cancel", "ButtonCancel");
  m_delete = button("&Delete", "ButtonDelete");
  layout->addLayout(buttons);
  connect(m_new, &QPushButton::clicked, this, &ProfileEditor::newProfile);
  connect(m_edit, &QPushButton::clicked, this, &ProfileEditor::edit);
  connect(m_save, &QPushButton::clicked, this, [this] { save(); });
  connect(m_cancel, &QPushButton::clicked, this, &ProfileEditor::cancel);
  connect(m_delete, &QPushButton::clicked, this, &ProfileEditor::remove);
  connect(m_login, &QCheckBox::toggled, this, &ProfileEditor::loginToggled);
  load();
  m_viewOnly = applyViewOnly(m_context, this, {m_new, m_edit, m_delete, m_login});
  setEditing(false);
  // Wide enough for every tab's title, and no taller than a small screen.
  resize(qMax(sizeHint().width(), 880), qMin(sizeHint().height(), 720));
}

std::optional<mail::MailProfile> loadProfileOrSay(const data::Database& db, QWidget* parent) {
  auto loaded = mail::loadProfile(db);
  if (!loaded) {
    showError(parent, loaded.message());
    return std::nullopt;
  }
  return *loaded;
}

void ProfileEditor::load() {
  m_profile = loadProfileOrSay(m_db, this);
  showProfile(m_profile.value_or(mail::MailProfile{}));
  m_grid->setRowCount(m_profile ? 1 : 0);
  if (m_profile) {
    const QString protocal = m_profile->protocal;
    const QString cells[] = {m_profile->userId, m_profile->ip, m_profile->email, protocal};
    for (int c = 0; c < 4; ++c) m_grid->setItem(0, c, new QTableWidgetItem(cells[c]));
  }
  setEditing(false);
}

void ProfileEditor::showProfile(const mail::MailProfile& p) {
  m_loading = true;
  for (auto& [column, edit] : m_lines) edit->setText(mail::fieldValue(p, column));
  m_password->clear();
  m_lotusPassword->clear();
  if (QAbstractButton* b = m_protocal->button(static_cast<int>(p.channel()))) b->setChecked(true);
  m_login->setChecked(p.loginNeeded());
  m_memo->setPlainText(p.memo);
  m_memo2->setPlainText(p.memo2);
  m_memo3->setPlainText(p.memo3);
  m_loading = false;
}

mail::MailProfile ProfileEditor::fromBoxes() const {
  mail::MailProfile p = m_profile.value_or(mail::MailProfile{});
  for (const auto& [column, edit] : m_lines)
    if (auto changed = mail::withField(p, column, edit->text())) p = *changed;
  p.protocal = QString::number(qMax(0, m_protocal->checkedId()));
  p.loginRequired = m_login->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  p.memo = m_memo->toPlainText();
  p.memo2 = m_memo2->toPlainText();
  p.memo3 = m_memo3->toPlainText();
  return p;
}

void ProfileEditor::setEditing(bool editing) {
  m_editing = editing;
  for (QWidget* w : {static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_cancel),
                     static_cast<QWidget*>(m_browse), m_functions})
    w->setEnabled(editing);
  m_new->setEnabled(!editing && !m_viewOnly);
  m_delete->setEnabled(!editing && m_profile.has_value() && !m_viewOnly);
  m_edit->setEnabled(!editing && m_profile.has_value() && !m_viewOnly);
  m_deleteRecord->setEnabled(!editing && m_profile.has_value() && !m_viewOnly);
  for (auto& [column, edit] : m_lines) edit->setReadOnly(!editing);
  for (QPlainTextEdit* memo : {m_memo, m_memo2, m_memo3}) memo->setReadOnly(!editing);
  m_password->setReadOnly(!editing);
  m_lotusPassword->setReadOnly(!editing);
  for (QAbstractButton* b : m_protocal->buttons()) b->setEnabled(editing);
}

void ProfileEditor::newProfile() {
  if (m_profile) {
    inform(this, mail::profile_messages::kOnlyOne);
    return;
  }
  m_adding = true;
  showProfile(mail::MailProfile{});
  setEditing(true);
}

void ProfileEditor::edit() {
  if (!m_profile) return;
  m_adding = false;
  setEditing(true);
}

bool ProfileEditor::save() {
  if (!m_editing) return true;
  const mail::MailProfile p = fromBoxes();
  Status s = m_adding ? mail::addProfile(m_db, p) : mail::saveProfile(m_db, p);
  if (!s) {
    showError(this, s.message());
    return false;
  }
  // The passwords typed go to the keychain; where there is none they serve this run only.
  auto keychain = mail::desktopKeychain();
  const std::pair<QLineEdit*, mail::SecretKind> secrets[] = {
      {m_password, mail::SecretKind::Smtp}, {m_lotusPassword, mail::SecretKind::LotusNotes}};
  for (const auto& [box, kind] : secrets) {
    if (box->text().isEmpty()) continue;
    const QString key = mail::secretKey(m_context.companyCode, kind);
    (void)mail::runSecrets().write(key, box->text());
    if (Status stored = keychain->write(key, box->text()); !stored)
      warn(this, QStringLiteral("The password is kept for this session only (there is no "
                                "keychain to keep it in): %1")
                     .arg(stored.message()));
    box->clear();
  }
  m_adding = false;
  load();
  return true;
}

void ProfileEditor::cancel() {
  m_adding = false;
  load();
}

void ProfileEditor::remove() {
  if (!m_profile) return;
  if (!confirm(this, mail::profile_messages::kDeleteQuestion)) return;
  if (Status s = mail::deleteProfile(m_db); !s) showError(this, s.message());
  load();
}

void ProfileEditor::deleteRecord() {
  if (!m_profile || m_editing || m_viewOnly) return;
  if (Status s = mail::deleteProfile(m_db); !s) showError(this, s.message());
  load();
}

void ProfileEditor::loginToggled(bool on) {
  if (m_loading || !m_profile || m_editing) return;
  // Outside an edit the box is written at once.
  mail::MailProfile p = *m_profile;
  p.loginRequired = on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (Status s = mail::saveProfile(m_db, p); !s) showError(this, s.message());
  load();
}

bool ProfileEditor::closeNow() {
  if (!m_editing) return true;
  inform(this, mail::profile_messages::kUnsaved);
  if (save()) return true;
  showError(this, mail::profile_messages::kSaveFailed);
  return false;
}

void ProfileEditor::closeEvent(QCloseEvent* event) {
  if (closeNow())
    event->accept();
  else
    event->ignore();
}

void ProfileEditor::reject() {
  if (closeNow()) QDialog::reject();
}

}  // namespace ye::ui
