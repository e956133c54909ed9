/*
 * Mails stored documents or passwords to the employees ticked in a list, over the channel set in
 * the mail profile. A send command reads the profile again, takes the ticked employees from
 * readyToSend and a transport from openTransport, runs the job under a progress window and ends in
 * afterRun, which reports and unticks. Documents by SMTP go out as one archive unless a database
 * setting asks for a message per employee. The ticks live only in the grid, so reload carries them
 * over by employee number. An Exchange transport is kept in m_exchange between runs.
 */
#include "gui/mail/mail_window.h"

#include "gui/mail/field_editor.h"
#include "gui/mail/password_list.h"
#include "gui/mail/profile_editor.h"
#include "gui/reports/report_preview.h"
#include "gui/widgets/folder_dialogs.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/view_only.h"
#include "mail/mail_passwords.h"
#include "mail/mail_secrets.h"
#include "query/selection.h"
#include "reports/data_source.h"
#include "reports/layout.h"
#include "session/menu_actions.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// The order must match the header labels and the column count of 5 set in the constructor; the
// fill, the ticks and the sort by header click go by these numbers.
enum Column { kTick, kEmpNo, kName, kEmail, kDepartment };

// The archive's password, typed twice; never kept beyond the run.
class ArchivePasswordDialog : public QDialog {
 public:
  explicit ArchivePasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ArchivePasswordDialog"));
    setWindowTitle(mail_window_text::kArchivePassword);
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral(
        "The documents go unprotected in one archive, encrypted with this password. Give it to "
        "the recipient another way: it is not sent with the archive.")));
    m_first = new QLineEdit(this);
    m_first->setObjectName(QStringLiteral("EditArchivePassword"));
    m_second = new QLineEdit(this);
    m_second->setObjectName(QStringLiteral("EditArchivePasswordAgain"));
    for (QLineEdit* e : {m_first, m_second}) e->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), m_first);
    form->addRow(QStringLiteral("Again"), m_second);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      // The dialog closes with Accepted only for two equal entries that are not empty, so
      // runArchive need not check the password again. After the warning it stays open with the
      // text as typed.
      if (m_first->text().isEmpty() || m_first->text() != m_second->text()) {
        warn(this, QStringLiteral("Type the same password twice."));
        return;
      }
      accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  QString password() const { return m_first->text(); }

 private:
  QLineEdit *m_first, *m_second;
};

// The employee's documents in the program's own viewer, one tab a form; nothing is written to
// the disk.
class PreviewDialog : public QDialog {
 public:
  PreviewDialog(const QString& empNo, const std::vector<mail::StoredDocument>& documents,
                QWidget* parent)
      : QDialog(parent) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(QStringLiteral("Preview: ") + empNo);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PreviewPages"));
    layout->addWidget(tabs);
    for (const mail::StoredDocument& d : documents) {
      // The tab and the error text use the short name of the form, or the stored type itself when
      // there is no short name for it.
      const QString name =
          mail::formShortName(d.type).isEmpty() ? d.type : mail::formShortName(d.type);
      // The document reads its pages from this buffer while it is shown and does not own it, so
      // the buffer belongs to the dialog and lives as long as the viewer.
      auto* buffer = new QBuffer(this);
      buffer->setData(d.pdf);
      buffer->open(QIODevice::ReadOnly);
      auto* document = new QPdfDocument(this);
      // A memory buffer loads at once: a stored document that is damaged is said so, rather
      // than shown as a blank page.
      if (document->load(buffer); document->status() != QPdfDocument::Status::Ready) {
        // One unreadable document gets a tab with the reason, and the loop goes on, so the
        // employee's other forms can still be looked at.
        auto* error = new QLabel(
            QStringLiteral("The stored %1 of employee %2 cannot be read: it is empty, damaged or "
                           "not a PDF.")
                .arg(name, empNo),
            tabs);
        error->setObjectName(QStringLiteral("PreviewError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        tabs->addTab(error, name);
        continue;
      }
      auto* view = new QPdfView(tabs);
      view->setObjectName(QStringLiteral("PdfView") + d.type);
      view->setPageMode(QPdfView::PageMode::MultiPage);
      view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
      view->setDocument(document);
      tabs->addTab(view, name);
    }
    resize(800, 900);
  }
};

// The server's password for a run: this run's memory, the keychain, what the payroll program
// left in the profile, or one question whose answer this run then remembers.
std::optional<QString> serverPassword(QWidget* parent, const QString& key, const QString& stored) {
  mail::SecretStore& remembered = mail::runSecrets();
  auto kept = remembered.read(key);
  // There are two levels to unpack: whether the read worked, and whether it found anything. In
  // both negative cases the password simply counts as not known yet.
  const QString known = kept && *kept ? **kept : QString();
  auto keychain = mail::desktopKeychain();
  // The question is handed over as a function, so the input box appears only if the resolver calls
  // it. The resolver gets a bare pointer to the keychain, which therefore has to be created before
  // it and outlive it.
  mail::PasswordResolver resolver(
      keychain.get(), key, stored,
      [&]() -> std::optional<QString> {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(parent, mail_window_text::kServerPassword,
                                  mail_window_text::kServerPassword, QLineEdit::Password, {}, &ok);
        // Cancel gives no value at all, which differs from an empty password confirmed with OK. A
        // confirmed one is written to the run's memory, where the read at the top finds it next
        // time.
        if (!ok) return std::nullopt;
        (void)remembered.write(key, typed);
        return typed;
      },
      known);
  return resolver.password();
}

}  // namespace

// Builds the menus, pages, list and status line first and fills them at the end, since readProfile
// and reload write into widgets that must exist by then.
MailWindow::MailWindow(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(mail_window_text::kTitle);
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MainMenu1"));
  layout->setMenuBar(bar);
  QMenu* admin = bar->addMenu(QStringLiteral("Administrator"));
  admin->setObjectName(QStringLiteral("MenuAdministrator"));
  m_send = admin->addMenu(QStringLiteral("Send"));
  m_send->setObjectName(QStringLiteral("MenuSend"));
  QMenu* setting = admin->addMenu(QStringLiteral("Setting"));
  setting->setObjectName(QStringLiteral("MenuSetting"));
  // Creates, names and connects a menu entry in one go; the entry is returned for callers that
  // need to set more on it, such as its channel code or its enabled state.
  auto action = [this](QMenu* menu, const char* caption, const char* object, auto slot) {
    QAction* a = menu->addAction(q(caption));
    a->setObjectName(q(object));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  // The number is the channel code of an entry. readProfile compares it with the profile and shows
  // just the entries that match. It does not choose the channel of a run: the three document
  // entries call the same method, which goes by the profile.
  const struct {
    const char* caption;
    const char* object;
    int protocal;
    bool documents;
  } sends[] = {{"IRAS By SMTP", "ActionIrasBySmtp", 2, true},
               {"IRAS By Exchange Server", "ActionIrasByExchange", 0, true},
               {"IRAS By Lotus Note", "ActionIrasByLotus", 1, true},
               {"Password By SMTP", "ActionPasswordBySmtp", 2, false},
               {"Password By Exchange Server", "ActionPasswordByExchange", 0, false},
               {"Password By Lotus Notes", "ActionPasswordByLotus", 1, false}};
  for (const auto& s : sends) {
    QAction* a = s.documents ? action(m_send, s.caption, s.object, [this] { sendDocuments(); })
                             : action(m_send, s.caption, s.object, [this] { sendPasswords(); });
    a->setData(s.protocal);
  }
  action(setting, "User Profile", "ActionUserProfile", [this] { editProfile(); });
  action(setting, "Login to MS Exchange", "ActionLoginExchange", [this] { loginExchange(); });
  action(setting, "Log off MS Exchange Server", "ActionLogoffExchange",
         [this] { logoffExchange(); });
  action(admin, "Exit", "ActionExit", [this] { reject(); });
  QMenu* option = bar->addMenu(QStringLiteral("Option"));
  option->setObjectName(QStringLiteral("MenuOption"));
  action(option, "Preview IRAS Report", "ActionPreview", [this] { preview(); });
  action(option, "View/Edit Password", "ActionViewPassword", [this] { editPasswords(); });
  QAction* generate = action(option, "Generate password for all employees",
                             "ActionGeneratePassword", [this] { generatePasswords(); });

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  // The commands take the height they need; the list gets the rest.
  m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  layout->addWidget(m_pages);
  // The layout installs itself on the new page; the button helper below relies on it, as it adds
  // to on->layout().
  auto page = [this](const char* caption, const char* object) {
    auto* w = new QWidget(m_pages);
    w->setObjectName(q(object));
    new QHBoxLayout(w);
    m_pages->addTab(w, q(caption));
    return w;
  };
  auto button = [this](QWidget* on, const char* caption, const char* object, auto slot) {
    auto* b = new QPushButton(QString::fromLatin1(caption), on);
    b->setObjectName(q(object));
    on->layout()->addWidget(b);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  QWidget* options = page("Option", "PageOption");
  button(options, "&User \r\nProfile", "ButtonUserProfile", [this] { editProfile(); });
  button(options, "Pre&view\r\n", "ButtonPreview", [this] { preview(); });
  button(options, "&Mail \r\nPassword", "ButtonMailPassword", [this] { editPasswords(); });
  QPushButton* generateButton = button(options, "&Generate\r\nPassword", "ButtonGeneratePassword",
                                       [this] { generatePasswords(); });
  // Passes true, so without a chosen query this button does nothing. "Select All" below the list
  // passes false and then ticks everyone listed.
  button(options, "Select\r\n&All", "ButtonOptionSelectAll", [this] { selectByQuery(true); });
  button(options, "Clea&r\r\nSelection", "ButtonClearSelection", [this] { unselectAll(); });
  button(options, "E&xit", "ButtonExit", [this] { reject(); });
  // The clerk's own notes beside the commands, kept from one opening to the next.
  m_notes = new QPlainTextEdit(options);
  m_notes->setObjectName(QStringLiteral("MemoNotes"));
  m_notes->setPlaceholderText(QStringLiteral("Notes"));
  m_notes->setMaximumHeight(72);
  options->layout()->addWidget(m_notes);
  QWidget* smtp = page("SMTP", "PageSmtp");
  button(smtp, "&Send \r\nDocument", "ButtonSmtpDocument", [this] { sendDocuments(); });
  button(smtp, "&Send All \r\nDocument ", "ButtonSmtpAllDocument", [this] { sendDocuments(); });
  button(smtp, "Send\r\n&Password", "ButtonSmtpPassword", [this] { sendPasswords(); });
  QWidget* exchange = page("MS Exchange", "PageExchange");
  button(exchange, "Send\r\nDocu&ment", "ButtonExchangeDocument", [this] { sendDocuments(); });
  button(exchange, "Send\r\nPass&word", "ButtonExchangePassword", [this] { sendPasswords(); });
  QWidget* notes = page("Lotus Notes", "PageLotusNotes");
  button(notes, "Se&nd\r\nDocument", "ButtonLotusDocument", [this] { sendDocuments(); });
  button(notes, "Send\r\nP&assword", "ButtonLotusPassword", [this] { sendPasswords(); });

  auto* fields = new QPushButton(QStringLiteral("Field Editor"), this);
  fields->setObjectName(QStringLiteral("ButtonFieldEditor"));
  connect(fields, &QPushButton::clicked, this, [this] {
    FieldEditor editor(settingsFile(), this);
    editor.exec();
  });
  layout->addWidget(fields, 0, Qt::AlignLeft);
  m_grid = new QTableWidget(this);
  m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
  m_grid->setColumnCount(5);
  m_grid->setHorizontalHeaderLabels(
      {QStringLiteral("Send To?"), QStringLiteral("Employee No"), QStringLiteral("Employee Name"),
       QStringLiteral("Email Address"), QStringLiteral("Dept. Code")});
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Stops typing in the cells. The tick boxes still work, because a check state is switched
  // without opening an editor.
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // One line an employee, the name and the address whole.
  m_grid->setWordWrap(false);
  m_grid->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::ResizeToContents);
  m_grid->horizontalHeader()->setSectionResizeMode(kEmail, QHeaderView::Stretch);
  m_grid->horizontalHeader()->setSectionResizeMode(kDepartment, QHeaderView::ResizeToContents);
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(m_grid, 1);
  // Sorting is done by reading the list again in the new order, not by the widget; reload keeps
  // the ticks. A click on the tick column or the number column sorts by employee number.
  connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    switch (column) {
      case kName:
        reload(mail::ListOrder::EmpName);
        break;
      case kEmail:
        reload(mail::ListOrder::Email);
        break;
      case kDepartment:
        reload(mail::ListOrder::Department);
        break;
      default:
        reload(mail::ListOrder::EmpNo);
        break;
    }
  });
  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("PopupSelect"));
  action(popup, "Select All", "ActionPopupSelectAll", [this] { selectAll(); });
  action(popup, "Unselect All", "ActionPopupUnselectAll", [this] { unselectAll(); });
  // The position comes in the coordinates of the table's viewport, not of the table with its
  // header, so it is mapped from the viewport.
  connect(m_grid, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint& at) { popup->popup(m_grid->viewport()->mapToGlobal(at)); });
  auto* ctrlA = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
  connect(ctrlA, &QShortcut::activated, this, &MailWindow::selectAll);
  auto* ctrlQ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(ctrlQ, &QShortcut::activated, this, &MailWindow::unselectAll);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Select Query"), this));
  m_queries = new QComboBox(this);
  m_queries->setObjectName(QStringLiteral("ComboQuery"));
  // The first entry has an empty code, which selectByQuery and refreshQuery take as no query
  // chosen. The others show code and name but carry the code alone as data, so the text need not
  // be taken apart. If the queries cannot be read, this entry stands alone.
  m_queries->addItem(QString(), QString());
  if (auto selections = namedSelections(m_db))
    for (const ListEntry& e : *selections)
      m_queries->addItem(e.code + QStringLiteral(" - ") + e.name, e.code);
  bottom->addWidget(m_queries, 1);
  auto* refresh = new QPushButton(QStringLiteral("Refresh Query"), this);
  refresh->setObjectName(QStringLiteral("ButtonRefreshQuery"));
  connect(refresh, &QPushButton::clicked, this, [this] { refreshQuery(); });
  bottom->addWidget(refresh);
  auto* all = new QPushButton(QStringLiteral("Select &All"), this);
  all->setObjectName(QStringLiteral("ButtonSelectAll"));
  connect(all, &QPushButton::clicked, this, [this] { selectByQuery(false); });
  bottom->addWidget(all);
  auto* none = new QPushButton(QStringLiteral("Unselect All"), this);
  none->setObjectName(QStringLiteral("ButtonUnselectAll"));
  connect(none, &QPushButton::clicked, this, &MailWindow::unselectAll);
  bottom->addWidget(none);
  layout->addLayout(bottom);

  // A clerk may look at what would go before mailing thousands.
  auto* dry = new QHBoxLayout;
  m_dryRun = new QCheckBox(QStringLiteral("Dry run: write the messages into this folder instead "
                                          "of sending them"),
                           this);
  m_dryRun->setObjectName(QStringLiteral("CheckDryRun"));
  dry->addWidget(m_dryRun);
  m_dryRunFolder = new QLineEdit(this);
  m_dryRunFolder->setObjectName(QStringLiteral("EditDryRunFolder"));
  dry->addWidget(m_dryRunFolder, 1);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName(QStringLiteral("ButtonDryRunFolder"));
  connect(browse, &QPushButton::clicked, this, [this] {
    // Choosing a folder also switches the dry run on; leaving the dialog without a choice changes
    // neither the folder nor the tick.
    if (auto chosen = DirectorySearchDialog::choose(this)) {
      m_dryRunFolder->setText(*chosen);
      m_dryRun->setChecked(true);
    }
  });
  dry->addWidget(browse);
  layout->addLayout(dry);

  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
  m_state = new QLabel(mail::run_messages::kReady, status);
  m_state->setObjectName(QStringLiteral("StatusState"));
  m_period = new QLabel(QStringLiteral("Period: ") + m_context.currentPeriod, status);
  m_period->setObjectName(QStringLiteral("StatusPeriod"));
  m_server = new QLabel(status);
  m_server->setObjectName(QStringLiteral("StatusServer"));
  status->addWidget(m_state, 1);
  status->addWidget(m_period);
  status->addWidget(m_server);
  layout->addWidget(status);

  // The settings come first because the path of the notes file is worked out from them.
  m_settings = mail::MailSettings::read(settingsFile(), m_context.user);
  loadNotes();
  readProfile();
  reload(mail::ListOrder::EmpNo);
  // The menu entry is an action and not a widget like the button in the list, so it is disabled
  // separately.
  if (applyViewOnly(m_context, this, {generateButton})) generate->setEnabled(false);
  resize(820, 600);
}

MailWindow::~MailWindow() = default;

QString MailWindow::settingsFile() const {
  return QDir(m_context.baseDir).filePath(QLatin1String(mail::kMailSettingsFileName));
}

// m_notesRead keeps the text as it was read, for done to compare with. If the file cannot be
// opened, the notes start empty and no message is shown.
void MailWindow::loadNotes() {
  QFile file(mail::memoFile(m_settings));
  if (file.open(QIODevice::ReadOnly)) m_notesRead = QString::fromUtf8(file.readAll());
  m_notes->setPlainText(m_notesRead);
}

// QDialog brings both accept and reject here, so the settings and the notes are saved whichever
// way the window closes. A failure to write is reported but does not keep the window open.
void MailWindow::done(int result) {
  // The settings file follows the profile in its protocol and SMTP server. Without a profile it
  // keeps the values it was read with.
  if (m_profile) {
    m_settings.protocol = m_profile->protocal;
    m_settings.smtpServer = m_profile->ip;
  }
  if (Status s = m_settings.writeBack(settingsFile()); !s) warn(this, s.message());
  // The notes file is only written when there is something new in it.
  if (m_notes->toPlainText() != m_notesRead) {
    QFile file(mail::memoFile(m_settings));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
      file.write(m_notes->toPlainText().toUtf8());
    else
      warn(this, QStringLiteral("The notes could not be kept in %1: %2")
                     .arg(file.fileName(), file.errorString()));
  }
  QDialog::done(result);
}

// Called on opening, after the profile editor and before each send, so that the visible page, the
// menu entries, the server shown and the run itself go by the profile as it is now stored.
void MailWindow::readProfile() {
  m_profile = loadProfileOrSay(m_db, this);
  // Without a usable profile the window falls back to code 2 and shows the SMTP page, so there is
  // still a page to send from; the send itself then goes through readyToSend, which checks the
  // profile.
  const int protocal = m_profile ? static_cast<int>(m_profile->channel()) : 2;
  // Option is page 0; SMTP, Exchange and Lotus Notes follow in the order of their codes
  // 2, 0 and 1.
  m_pages->setTabVisible(1, protocal == 2);
  m_pages->setTabVisible(2, protocal == 0);
  m_pages->setTabVisible(3, protocal == 1);
  // Leaves two entries of the Send menu visible, one for documents and one for passwords: for code
  // 0 these are the two Exchange ones.
  for (QAction* a : m_send->actions()) a->setVisible(a->data().toInt() == protocal);
  // Lotus Notes has its server in a field of its own; the other channels share ip. With no profile
  // the label shows the caption alone.
  const QString server = !m_profile ? QString()
                         : m_profile->channel() == mail::Channel::LotusNotes
                             ? m_profile->lotusServer
                             : m_profile->ip;
  m_server->setText(QStringLiteral("Server:") + server);
}

// Reads the list with the query last accepted by refreshQuery. If that fails, the rows and their
// ticks stay on the screen as they were.
void MailWindow::reload(mail::ListOrder order) {
  m_order = order;
  // The ticks must be noted before fillList, which gives each row a new, empty box. Employees no
  // longer on the list lose theirs, as setTicked then finds no row.
  const QStringList keep = ticked();
  auto list = mail::mailingList(m_db, m_context, m_query, order);
  if (!list) {
    showError(this, list.message());
    return;
  }
  // The rows are also kept outside the grid, because showSentListing needs the recipients again
  // after a run.
  m_list = std::move(*list);
  fillList(m_list);
  for (const QString& e : keep) setTicked(e, true);
}

// Puts new items in each cell; the table deletes the ones they replace. The tick column must be
// filled for every row, since ticked and selectAll use its item without testing for null.
void MailWindow::fillList(const std::vector<mail::Recipient>& list) {
  m_grid->setRowCount(static_cast<int>(list.size()));
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const mail::Recipient& r = list[static_cast<size_t>(i)];
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    tick->setCheckState(Qt::Unchecked);
    m_grid->setItem(i, kTick, tick);
    m_grid->setItem(i, kEmpNo, new QTableWidgetItem(r.empNo));
    m_grid->setItem(i, kName, new QTableWidgetItem(r.name));
    m_grid->setItem(i, kEmail, new QTableWidgetItem(r.email));
    m_grid->setItem(i, kDepartment, new QTableWidgetItem(r.department));
  }
}

QStringList MailWindow::listed() const {
  QStringList out;
  for (int i = 0; i < m_grid->rowCount(); ++i) out << m_grid->item(i, kEmpNo)->text();
  return out;
}

QStringList MailWindow::ticked() const {
  QStringList out;
  for (int i = 0; i < m_grid->rowCount(); ++i)
    if (m_grid->item(i, kTick)->checkState() == Qt::Checked) out << m_grid->item(i, kEmpNo)->text();
  return out;
}

// Goes through the whole list without stopping at the first hit, so an employee listed twice has
// both rows set. A number that is not listed changes nothing.
void MailWindow::setTicked(const QString& empNo, bool on) {
  for (int i = 0; i < m_grid->rowCount(); ++i)
    if (m_grid->item(i, kEmpNo)->text() == empNo)
      m_grid->item(i, kTick)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void MailWindow::selectAll() {
  for (int i = 0; i < m_grid->rowCount(); ++i) m_grid->item(i, kTick)->setCheckState(Qt::Checked);
}

void MailWindow::unselectAll() {
  for (int i = 0; i < m_grid->rowCount(); ++i) m_grid->item(i, kTick)->setCheckState(Qt::Unchecked);
}

// Adds ticks for the employees a query finds; it neither shortens the list nor clears ticks
// already set. needsQuery says what an empty choice means: nothing happens when true, everybody
// listed is ticked when false.
void MailWindow::selectByQuery(bool needsQuery) {
  const QString code = m_queries->currentData().toString();
  if (code.isEmpty()) {
    if (!needsQuery) selectAll();
    return;
  }
  // The query is built for the current period and used for this one search only; m_query, which
  // decides what the list shows, is left alone.
  auto built =
      query::buildSelection(m_db, query::SelectionTable::Query, code, m_context.currentPeriod);
  if (!built) {
    showError(this, mail_window_text::kQueryError + QStringLiteral("\n") + built.message());
    return;
  }
  auto found = mail::mailingList(m_db, m_context, *built, m_order);
  if (!found) {
    showError(this, found.message());
    return;
  }
  ProgressWindow window(this);
  window.setObjectName(QStringLiteral("TFormProgress"));
  Progress& progress = window.progress();
  progress.show(static_cast<int>(found->size()), QString());
  // Each row found once, not by a walk down the list for every employee: thousands are ticked.
  QHash<QString, int> rowOf;
  for (int i = 0; i < m_grid->rowCount(); ++i) rowOf.insert(m_grid->item(i, kEmpNo)->text(), i);
  for (const mail::Recipient& r : *found) {
    progress.message(QStringLiteral("Process Employee# ") + r.empNo);
    // The query may find employees the list does not show at the moment; they are passed over.
    if (auto at = rowOf.constFind(r.empNo); at != rowOf.cend())
      m_grid->item(*at, kTick)->setCheckState(Qt::Checked);
    // Stopping ends the loop, but the ticks set up to then remain.
    if (!progress.step()) break;
  }
  progress.close();
}

// Unlike selectByQuery, this changes which employees are listed. The empty entry removes the
// restriction. False means that the query was refused and the old list still stands.
bool MailWindow::refreshQuery() {
  const QString code = m_queries->currentData().toString();
  if (code.isEmpty()) {
    m_query = {};
    reload(m_order);
    return true;
  }
  auto built =
      query::buildSelection(m_db, query::SelectionTable::Query, code, m_context.currentPeriod);
  if (!built) {
    showError(this, mail_window_text::kQueryError + QStringLiteral("\n") + built.message());
    return false;
  }
  // A query the list cannot be read with leaves the list as it was.
  auto list = mail::mailingList(m_db, m_context, *built, m_order);
  if (!list) {
    showError(this, mail_window_text::kQueryError + QStringLiteral("\n") + built->display() +
                        QStringLiteral("\n") + list.message());
    return false;
  }
  // Taken over only after the trial read above has worked, so later reloads never run with a query
  // that failed here. reload then reads the list again and restores the ticks.
  m_query = *built;
  reload(m_order);
  return true;
}

QString MailWindow::statusText() const { return m_state->text(); }

// An empty folder name switches the dry run off, and any other switches it on.
void MailWindow::setDryRun(const QString& folder) {
  m_dryRunFolder->setText(folder);
  m_dryRun->setChecked(!folder.isEmpty());
}

// Gives the dry-run folder writer or the connection to the server, depending on the tick. A null
// result means that the reason has already been shown. Without a dry run m_profile is used
// unchecked, so callers must have passed checkForSending first.
std::unique_ptr<mail::Transport> MailWindow::openTransport() {
  if (m_dryRun->isChecked()) {
    auto dry = mail::dryRunTransport(m_dryRunFolder->text().trimmed());
    // Either the folder could not be used or none was named. The core's own message wins if it
    // gave one.
    if (!dry || m_dryRunFolder->text().trimmed().isEmpty()) {
      showError(this, dry ? QStringLiteral("Name the folder for the dry run.") : dry.message());
      return nullptr;
    }
    return std::move(*dry);
  }
  // The password is handed over as a function and not as text, so the user is asked only if the
  // transport turns out to need it.
  auto t = mail::serverTransport(*m_profile, m_settings, m_context.companyCode,
                                 [this](const QString& key, const QString& stored) {
                                   return serverPassword(this, key, stored);
                                 });
  if (!t) {
    showError(this, t.message());
    return nullptr;
  }
  return std::move(*t);
}

// An empty result tells the caller not to send, whether the profile was refused or nobody is
// ticked; in both cases the user has been told why.
QStringList MailWindow::readyToSend() {
  if (Status s = mail::checkForSending(m_profile); !s) {
    showError(this, s.message());
    return {};
  }
  const QStringList chosen = ticked();
  if (chosen.isEmpty()) inform(this, mail::run_messages::kNoneSelected);
  return chosen;
}

// Chooses between one archive and a message per employee, a choice that exists for SMTP alone. If
// the setting cannot be read nothing is sent, rather than guessing one of the two.
std::optional<mail::MailRunResult> MailWindow::sendDocuments() {
  readProfile();
  if (m_profile && m_profile->channel() == mail::Channel::Smtp) {
    auto perEmployee = mail::perEmployeeSmtp(m_db);
    if (!perEmployee) {
      showError(this, perEmployee.message());
      return std::nullopt;
    }
    if (!*perEmployee) return runArchive();
  }
  return runMail(mail::RunKind::Documents);
}

std::optional<mail::MailRunResult> MailWindow::sendPasswords() {
  readProfile();
  return runMail(mail::RunKind::Passwords);
}

// Sends one kind of message to the ticked employees. No value comes back if the run never started
// or failed as a whole; failures of single employees are part of the result and are reported by
// afterRun.
std::optional<mail::MailRunResult> MailWindow::runMail(mail::RunKind kind) {
  const QStringList chosen = readyToSend();
  if (chosen.isEmpty()) return std::nullopt;
  const mail::Channel channel = m_profile->channel();
  // transport is what the run uses; own holds it only when it was opened here. With a kept
  // Exchange transport own stays empty and m_exchange remains the owner.
  std::unique_ptr<mail::Transport> own;
  mail::Transport* transport = nullptr;
  // An open Exchange transport is passed over in a dry run, which would otherwise really send
  // instead of writing to the folder.
  if (channel == mail::Channel::Exchange && m_exchange && !m_dryRun->isChecked()) {
    transport = m_exchange.get();
  } else {
    own = openTransport();
    if (!own) return std::nullopt;
    transport = own.get();
  }
  ProgressWindow window(this);
  window.setObjectName(QStringLiteral("TFormProgress"));
  ScreenPrompter screen(&window);
  WorkerPrompter prompter(window, screen);
  mail::RunRequest request;
  request.kind = kind;
  request.empNos = chosen;
  request.encryptedPdf = m_settings.encryptedPdf;
  // The job is given copies of the context and the profile, so it does not depend on the window's
  // members while it runs.
  const session::YearContext context = m_context;
  const mail::MailProfile profile = *m_profile;
  m_state->setText(mail::run_messages::sending(chosen.first()));
  auto run = runOnOwnConnection<mail::MailRunResult>(
      window, m_db, [&](data::Database& db, Progress& progress) {
        return mail::runMail(db, context, profile, request, *transport, prompter, progress);
      });
  // An Exchange transport opened for this run is kept for the next, as if the user had logged in
  // first. This comes before the check of the result, so it is kept even if the run failed. One
  // made for a dry run is not kept.
  if (channel == mail::Channel::Exchange && own && !m_dryRun->isChecked())
    m_exchange = std::move(own);
  if (!run) {
    // The status line still says that mail is being sent, so it has to be set back by hand; after
    // a completed run afterRun does that.
    m_state->setText(mail::run_messages::kReady);
    showError(this, run.message());
    return std::nullopt;
  }
  const bool documents = kind == mail::RunKind::Documents;
  bool perEmployee = false;
  // Needed only for the wording of the closing message. If the setting cannot be read it counts as
  // not per employee.
  if (channel == mail::Channel::Smtp) {
    auto setting = mail::perEmployeeSmtp(m_db);
    perEmployee = setting && *setting;
  }
  // The listing of those mailed follows only a document run by Exchange or Lotus Notes; the last
  // argument marks a password run, for which afterRun adds advice on failures.
  afterRun(*run, mail::completedText(channel, kind, perEmployee),
           channel != mail::Channel::Smtp && documents, !documents);
  return *run;
}

// Sends the documents of the ticked employees as one encrypted archive. The archive password is
// asked before the transport is opened, so Cancel leaves before any server is contacted or its
// password asked for.
std::optional<mail::MailRunResult> MailWindow::runArchive() {
  const QStringList chosen = readyToSend();
  if (chosen.isEmpty()) return std::nullopt;
  ArchivePasswordDialog ask(this);
  if (ask.exec() != QDialog::Accepted) return std::nullopt;
  QString zipPassword = ask.password();
  auto transport = openTransport();
  if (!transport) return std::nullopt;
  ProgressWindow window(this);
  window.setObjectName(QStringLiteral("TFormProgress"));
  const session::YearContext context = m_context;
  const mail::MailProfile profile = *m_profile;
  auto run = runOnOwnConnection<mail::MailRunResult>(
      window, m_db, [&](data::Database& db, Progress& progress) {
        return mail::runArchive(db, context, profile, chosen, zipPassword, *transport, progress);
      });
  zipPassword.fill(QLatin1Char(' '));
  if (!run) {
    showError(this, run.message());
    return std::nullopt;
  }
  // An archive run shows no listing and is not a password run, hence the two false values.
  afterRun(*run, mail::run_messages::kProcessCompleted, false, false);
  return *run;
}

void MailWindow::afterRun(const mail::MailRunResult& result, const QString& completed, bool listing,
                          bool passwords) {
  // Those mailed are unticked; whoever was not stays ticked for another try. A dry run mailed
  // nobody: the same selection is there for the real run after the clerk has looked.
  const bool dry = m_dryRun->isChecked();
  for (const mail::Outcome& o : result.outcomes)
    if (!dry && o.kind == mail::Outcome::Kind::Sent && !o.empNo.isEmpty())
      setTicked(o.empNo, false);
  // The archive is reported as a single outcome without an employee number, which the loop above
  // cannot match to a row. One Sent outcome with an empty number therefore clears every tick.
  if (!dry && result.count(mail::Outcome::Kind::Sent) > 0 && result.outcomes.size() == 1 &&
      result.outcomes.front().empNo.isEmpty())
    unselectAll();  // the archive went with everybody ticked
  m_state->setText(mail::run_messages::kSendCompleted);
  QString text = result.summary(completed);
  if (dry)
    text += QStringLiteral("\n") + mail::run_messages::dryRunNote(m_dryRunFolder->text().trimmed());
  // Only a password run gets the advice on what to check, picked by channel. It is added to the
  // summary, so the user sees one message.
  if (result.count(mail::Outcome::Kind::Failed) > 0 && passwords) {
    const mail::Channel c = m_profile->channel();
    text += QStringLiteral("\n") + (c == mail::Channel::Smtp ? mail::run_messages::kSmtpCheck
                                    : c == mail::Channel::LotusNotes
                                        ? mail::run_messages::kNotesCheck
                                        : mail::run_messages::kExchangeCheck);
  }
  // One failure among many is enough for a warning, and so is a run that the user stopped.
  if (result.count(mail::Outcome::Kind::Failed) > 0 || result.stopped)
    warn(this, text);
  else
    inform(this, text);
  if (listing) showSentListing(result, passwords);
}

// Builds a small report in memory from the outcomes of the run and opens it in the preview; no
// stored layout is used.
void MailWindow::showSentListing(const mail::MailRunResult& result, bool passwords) {
  const QString heading = mail::sentListingHeading(passwords, m_context.currentPeriod);
  const auto rows = mail::sentListing(result, m_list, QDate::currentDate());
  std::vector<std::vector<QVariant>> values;
  for (const mail::Outcome& o : rows) values.push_back({o.empNo, o.name, o.email});
  reports::Report r;
  r.name = heading;
  // The header holds three lines: the company at 0 to 7, the heading at 7 to 14 and the captions
  // at 17 to 23, which fits the height of 24.
  r.pageHeader.height = 24;
  reports::Item company =
      reports::labelItem(QStringLiteral("company"), QRectF(0, 0, 180, 7), m_context.companyName);
  company.font.bold = true;
  r.pageHeader.items = {
      company, reports::labelItem(QStringLiteral("heading"), QRectF(0, 7, 180, 7), heading),
      reports::labelItem(QStringLiteral("empNoCaption"), QRectF(0, 17, 30, 6),
                         QStringLiteral("Employee No")),
      reports::labelItem(QStringLiteral("nameCaption"), QRectF(32, 17, 80, 6),
                         QStringLiteral("Employee Name")),
      reports::labelItem(QStringLiteral("emailCaption"), QRectF(114, 17, 70, 6),
                         QStringLiteral("Email Address"))};
  r.detail.height = 6;
  // The columns start at 0, 32 and 114 with widths of 30, 80 and 70, the same as their captions,
  // which leaves a gap of 2 between them. A change here has to be made in the header too.
  r.detail.items = {
      reports::fieldItem(QStringLiteral("empNo"), QRectF(0, 0, 30, 6), q("EMP_NO")),
      reports::fieldItem(QStringLiteral("name"), QRectF(32, 0, 80, 6), q("EMP_NAME")),
      reports::fieldItem(QStringLiteral("email"), QRectF(114, 0, 70, 6), q("EMAIL_AC_NO"))};
  // The names must be those the detail fields ask for, and in the order in which the values were
  // pushed above: number, name, address.
  auto source = std::make_shared<reports::RowsSource>(
      reports::RowsSource::fromValues({q("EMP_NO"), q("EMP_NAME"), q("EMAIL_AC_NO")}, values));
  if (Status s = showPreview(reports::ReportRun{std::move(r), std::move(source), {}}, heading, this,
                             printerOf(m_context));
      !s)
    showError(this, s.message());
}

// Shows the documents of the row the cursor is on, whether or not it is ticked. Without a current
// row nothing happens.
void MailWindow::preview() {
  const int row = m_grid->currentRow();
  if (row < 0) return;
  const QString empNo = m_grid->item(row, kEmpNo)->text();
  auto documents = mail::documentsOf(m_db, m_context.yearText(), empNo);
  if (!documents) {
    showError(this, documents.message());
    return;
  }
  PreviewDialog dialog(empNo, *documents, this);
  dialog.exec();
}

void MailWindow::editProfile() {
  ProfileEditor editor(m_db, m_context, this);
  editor.exec();
  // The channel may have been changed in the editor, so the visible page, the Send menu and the
  // server shown are brought up to date whichever way it was closed.
  readProfile();
}

// Hands over everybody on the list, not only those ticked, and in the order shown.
void MailWindow::editPasswords() {
  PasswordList list(m_db, m_context, listed(), QDate::currentDate(), this);
  list.exec();
  reload(m_order);
}

// Checks the right itself, besides the disabled button and menu entry, so that no other way of
// calling it gets round the rule. The right is tested before the question, and nothing is
// generated until the question is answered with yes.
void MailWindow::generatePasswords() {
  if (Status s = session::requireChangeRight(m_context, QStringLiteral("Generating the passwords"));
      !s) {
    showError(this, s.message());
    return;
  }
  if (!confirm(this, mail::password_messages::kGenerateQuestion)) return;
  auto n = mail::generateMailPasswords(m_db);
  if (!n) {
    showError(this, n.message());
    return;
  }
  reload(m_order);
}

// Opens the transport ahead of time, so that runMail finds it in m_exchange and does not open one
// of its own. A second login only says that one is open already. The profile is checked before
// openTransport, which relies on it.
void MailWindow::loginExchange() {
  readProfile();
  if (m_exchange) {
    inform(this, mail_window_text::kExchangeOpen);
    return;
  }
  if (Status s = mail::checkForSending(m_profile); !s) {
    showError(this, s.message());
    return;
  }
  m_exchange = openTransport();
  if (!m_exchange) showError(this, mail::run_messages::kExchangeCheck);
}

void MailWindow::logoffExchange() {
  if (!m_exchange) {
    inform(this, mail_window_text::kExchangeNone);
    return;
  }
  // Releases the kept transport. The next Exchange run opens a new one and keeps that in turn.
  m_exchange.reset();
}

}  // namespace ye::ui
