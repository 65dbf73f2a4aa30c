#include "SceneRegistry.h"
#include "SceneStage.h"

#include "core/ProcessManager.h"
#include "env/EnvDiscovery.h"
#include "ui/components/AppMonogram.h"
#include "ui/components/FlowChips.h"
#include "ui/components/OpenInBrowserButton.h"
#include "ui/components/RunToggleButton.h"
#include "ui/components/SectionLabel.h"
#include "ui/components/StatusBadge.h"
#include "ui/components/StatusDot.h"
#include "ui/components/StyledButton.h"
#include "ui/style/Card.h"
#include "ui/style/GlassBackdrop.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

StyledButton* button(const ButtonStyle& style, const QString& text, std::optional<Symbol> symbol,
                     bool enabled = true)
{
    auto* made = new StyledButton(style);
    made->setText(text);
    made->setSymbol(symbol);
    made->setEnabled(enabled);
    return made;
}

QHBoxLayout* row(QVBoxLayout* column, const QString& title)
{
    column->addWidget(new SectionLabel(title));
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    column->addLayout(line);
    return line;
}

// Every shared component in its states, on the window backdrop.
QWidget* gallery(SceneStage& stage)
{
    const SceneStage::DemoApps apps = stage.addDemoApps();
    auto* backdrop = new GlassBackdrop;
    backdrop->resize(760, 700);
    auto* column = new QVBoxLayout(backdrop);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(8);

    QHBoxLayout* buttons = row(column, QStringLiteral("Pulsanti"));
    buttons->addWidget(button(ButtonStyle::solidAction(PaletteRole::go, PaletteRole::onGo),
                              QStringLiteral("Avvia"), Symbol::play));
    buttons->addWidget(button(ButtonStyle::solidAction(PaletteRole::go, PaletteRole::onGo),
                              QStringLiteral("Avvia"), Symbol::play, false));
    buttons->addWidget(button(ButtonStyle::glassTinted(PaletteRole::stop),
                              QStringLiteral("Arresta"), Symbol::stop));
    buttons->addWidget(
        button(ButtonStyle::glassTinted(std::nullopt), QStringLiteral("Riavvia"), Symbol::restart));
    buttons->addWidget(
        button(ButtonStyle::solidAction(PaletteRole::accentDeep, PaletteRole::onAccentDeep,
                                        ControlSize::small),
               QStringLiteral("Riavvia"), std::nullopt));
    auto* toolbar =
        button(ButtonStyle::toolbarTintedIcon(PaletteRole::stop), {}, Symbol::stopCircle);
    toolbar->setToolTip(QStringLiteral("Ferma tutto"));
    buttons->addWidget(toolbar);
    buttons->addStretch();

    QHBoxLayout* toggles = row(column, QStringLiteral("Avvio e apertura"));
    for (const AppEntry& app : {apps.api, apps.webFrontend, apps.worker}) {
        auto* toggle = new RunToggleButton(&stage.processManager(), nullptr);
        toggle->setEntry(app);
        toggles->addWidget(toggle);
    }
    for (const auto& [app, compact] : {std::pair{apps.webFrontend, false},
                                       {apps.api, false},
                                       {apps.docs, false},
                                       {apps.webFrontend, true}}) {
        auto* open = new OpenInBrowserButton(&stage.browsers(), compact);
        const AppProcess::Status status = stage.processManager().process(app.id)->status();
        open->setInputs({app, appURLResolution(app).value_or(URLResolution{}),
                         status.kind == AppProcess::Status::Kind::running});
        toggles->addWidget(open);
    }
    toggles->addStretch();

    QHBoxLayout* badges = row(column, QStringLiteral("Stato"));
    for (const AppEntry& app : {apps.api, apps.webFrontend, apps.worker, apps.failing}) {
        auto* badge = new StatusBadge;
        badge->setStatus(stage.processManager().process(app.id)->status());
        badges->addWidget(badge);
    }
    auto* dot = new StatusDot(7);
    dot->setStatus(AppProcess::Status::running());
    badges->addWidget(dot);
    badges->addStretch();

    QHBoxLayout* monograms = row(column, QStringLiteral("Monogrammi"));
    for (const AppEntry& app : {apps.webFrontend, apps.api, apps.worker, apps.failing, apps.docs}) {
        auto* monogram = new AppMonogram(app.id == apps.webFrontend.id ? 64 : 30);
        monogram->setApp(app.id, app.name);
        monograms->addWidget(monogram);
    }
    monograms->addStretch();

    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    for (const std::optional<PaletteRole> tint :
         {std::optional<PaletteRole>(), std::optional(PaletteRole::accent),
          std::optional(PaletteRole::warning)}) {
        auto* card = new Card;
        card->setTint(tint);
        card->contentLayout()->addWidget(new SectionLabel(QStringLiteral("Ambiente"), Symbol::key));
        auto* chips = new FlowChips;
        chips->setItems({QStringLiteral(".env"), QStringLiteral(".env.local"),
                         QStringLiteral("config/.env.development")});
        card->contentLayout()->addWidget(chips);
        cards->addWidget(card);
    }
    column->addLayout(cards);
    column->addStretch();
    return backdrop;
}

} // namespace

ORVANE_SCREENSHOT_SCENE("components", gallery);
