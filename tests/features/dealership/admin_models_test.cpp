// The view models of the administration pages and the "More" hubs: what they show for each
// session, dealership and input, in the three languages.
#include "core/platform/preference_store_provider.h"
#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "core/widgets/snack_bar_host.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/presentation/screens/admin_screen_model.h"
#include "features/dealership/presentation/screens/features_screen_model.h"
#include "features/dealership/presentation/screens/owner_more_screen_model.h"
#include "features/dealership/presentation/screens/plans_screen_model.h"
#include "features/dealership/presentation/screens/staff_more_screen_model.h"
#include "features/dealership/presentation/screens/team_screen_model.h"
#include "features/dealership/presentation/screens/workshop_screen_model.h"
#include "features/dealership/presentation/widgets/hub_tiles_model.h"
#include "features/shared/domain/vehicle_type_label.h"
#include "l10n/generated/app_localizations.h"
#include "support/test_support.h"

#include <QCoroTimer>
#include <QTest>

using namespace velmorant;

namespace {

// Looks up the localized text table for a language code; the tests pass only "en", "es" and "pt",
// and the Latin-1 conversion is enough for those plain ASCII codes.
const AppLocalizations& texts(const char* language) { return lookupAppLocalizations(QString::fromLatin1(language)); }

// Sets only the id and the two feature switches, so every other field keeps its default; the id
// "d1" matches the dealership id in the sessions the tests build.
Dealership dealershipWith(bool faultReports, bool towing) {
    Dealership dealership;
    dealership.id = "d1";
    dealership.features.faultReports = faultReports;
    dealership.features.towing = towing;
    return dealership;
}

// A null display name such as QString() leaves the member's name unset, which is how teamRows
// reaches the user-id fallback; an empty but non-null string would still be assigned.
Member member(const QString& uid, const QString& displayName, StaffRole role = StaffRole::asesor) {
    Member m;
    m.uid = uid;
    m.role = role;
    if (!displayName.isNull()) m.displayName = displayName;
    return m;
}

// A page model attached to a container that holds one fixed dealership for a staff session.
template <typename Model>
struct ModelFixture {
    // Overrides the session with an admin staff session for user u1 at this dealership, and the
    // current dealership with a stream that yields the captured copy once; later edits to the
    // caller's dealership never reach this page, so a test needs a new fixture for each variant.
    explicit ModelFixture(Dealership dealership)
        : container({sessionProvider.overrideWithValue(SessionStaff{"u1", dealership.id, StaffRole::admin}),
                     currentDealershipProvider.overrideWith([dealership](Ref&) {
                         // The value comes through a stream rather than being set directly, so the
                         // tests wait for it with QTRY_ macros instead of reading the model right
                         // after attach.
                         return Stream<std::optional<Dealership>>::just(std::optional<Dealership>(dealership));
                     })}) {
        // The host is the model's parent and deletes it; attach runs only after the container is
        // fully constructed.
        model = new Model(&host);
        model->attach(container);
    }
    // Declared before host, so it is destroyed after the host and the model the host owns;
    // reordering these members would let the model outlive its container.
    ProviderContainer container;
    SnackBarHost host;
    Model* model = nullptr;
};

}  // namespace

// Checks the pages' static helpers directly with chosen sessions and languages, and the attached
// models through ModelFixture, whose one-shot dealership stream the model must pick up before its
// state is read.
class AdminModelsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Runs before every test function, so a language applied in one test does not carry into the
    // next; texts() lookups name their language and do not depend on it.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // An admin gets four entries in a fixed order, each with the number of lines its text takes.
    void adminEntriesByRole() {
        const auto entries = AdminScreenModel::entriesFor(texts("en"), SessionStaff{"u1", "d1", StaffRole::admin});
        QStringList routes;
        QList<int> lines;
        for (const auto& entry : entries) {
            routes << entry.route;
            lines << entry.lines;
        }
        QCOMPARE(routes, (QStringList{"/staff/admin/features", "/staff/admin/team", "/staff/admin/workshop",
                                      "/staff/admin/plans"}));
        QCOMPARE(lines, (QList<int>{3, 3, 2, 3}));  // "Opening hours" is 13 characters
        // Every other staff role, an owner and a signed-out session all get an empty list, not a
        // shorter one.
        for (const SessionState& other : std::vector<SessionState>{SessionStaff{"u1", "d1", StaffRole::asesor},
                                                                   SessionStaff{"u1", "d1", StaffRole::mecanico},
                                                                   SessionOwner{"u1"}, SessionSignedOut{}})
            QVERIFY(AdminScreenModel::entriesFor(texts("en"), other).isEmpty());
    }

    // The fault-reports row shows when either fault reports or towing is on, and also while the
    // dealership is not loaded: "both off" gives false, "towing only" and "not loaded" give true.
    // A session that is not staff has no role label, so value_or yields the empty string.
    void staffHubRowsByRoleAndSwitches() {
        struct Case {
            const char* name;
            SessionState session;
            std::optional<Dealership> dealership;
            QString role;
            bool administration;
            bool faultReports;
        };
        const QList<Case> cases{
            {"mechanic", SessionStaff{"u1", "d1", StaffRole::mecanico}, dealershipWith(true, false), "Mechanic", false,
             true},
            {"admin", SessionStaff{"u1", "d1", StaffRole::admin}, dealershipWith(true, false), "Administrator", true,
             true},
            {"both off", SessionStaff{"u1", "d1", StaffRole::admin}, dealershipWith(false, false), "Administrator",
             true, false},
            {"towing only", SessionStaff{"u1", "d1", StaffRole::asesor}, dealershipWith(false, true), "Service advisor",
             false, true},
            {"not loaded", SessionStaff{"u1", "d1", StaffRole::asesor}, std::nullopt, "Service advisor", false, true},
            {"not staff", SessionNeedsProfile{"u1", true}, std::nullopt, QString(), false, true},
        };
        // The case name is the failure message, so a mismatch says which row broke.
        for (const Case& c : cases) {
            const auto rows = StaffMoreScreenModel::rowsFor(texts("en"), c.session, c.dealership);
            QVERIFY2(rows.roleLabel.value_or(QString()) == c.role, c.name);
            QVERIFY2(rows.administration == c.administration, c.name);
            QVERIFY2(rows.faultReports == c.faultReports, c.name);
        }
        // The line joins the vehicle count and the currency with " · "; a count of zero becomes a
        // phrase of its own, "Sin vehículos" in Spanish.
        Dealership dealership = dealershipWith(true, false);
        dealership.vehicleCount = 3;
        dealership.currency = "MXN";
        QCOMPARE(StaffMoreScreenModel::dealershipLineFor(texts("en"), dealership), "3 vehicles · MXN");
        dealership.vehicleCount = 0;
        QCOMPARE(StaffMoreScreenModel::dealershipLineFor(texts("es"), dealership), "Sin vehículos · MXN");
    }

    // With no owner invite code the page shows the empty string; the second fixture is needed
    // because the first one's stream already emitted the dealership without a code.
    void staffHubShowsTheCodeOnlyWhenSet() {
        Dealership dealership = dealershipWith(true, true);
        ModelFixture<StaffMoreScreenModel> page(dealership);
        QTRY_VERIFY(page.model->hasDealership());
        QCOMPARE(page.model->customerCode(), QString());
        dealership.inviteCodeOwner = "ABC234";
        ModelFixture<StaffMoreScreenModel> withCode(dealership);
        QTRY_COMPARE(withCode.model->customerCode(), "ABC234");
    }

    // Zero points gives a sentence rather than a count, one point the singular and twelve the
    // plural, in each language.
    void ownerHubPointsTexts() {
        QCOMPARE(OwnerMoreScreenModel::pointsTextFor(texts("en"), 0), "You have not earned any points yet.");
        QCOMPARE(OwnerMoreScreenModel::pointsTextFor(texts("en"), 1), "1 point");
        QCOMPARE(OwnerMoreScreenModel::pointsTextFor(texts("es"), 12), "12 puntos");
        QCOMPARE(OwnerMoreScreenModel::pointsTextFor(texts("pt"), 1), "1 ponto");
    }

    // A staff session, here the grua role, keeps alerts and settings under /staff/more; an owner
    // or a session still needing a profile uses the top-level routes.
    void tileRoutesFollowTheSession() {
        QCOMPARE(HubTilesModel::alertsRouteFor(SessionStaff{"u1", "d1", StaffRole::grua}), "/staff/more/notifications");
        QCOMPARE(HubTilesModel::settingsRouteFor(SessionStaff{"u1", "d1", StaffRole::grua}), "/staff/more/settings");
        QCOMPARE(HubTilesModel::alertsRouteFor(SessionOwner{"u1"}), "/notifications");
        QCOMPARE(HubTilesModel::settingsRouteFor(SessionNeedsProfile{"u1", true}), "/settings");
    }

    // choiceOf maps stored codes to a choice: nothing stored and an unsupported code such as "fr"
    // both give the system language, and "pt_BR" gives Português; labelOf of the empty choice is
    // the system language.
    void languageAndThemeTiles() {
        struct Case {
            std::optional<QString> stored;
            QString label;
        };
        for (const Case& c : QList<Case>{{std::nullopt, "System language"},
                                         {"es", "Español"},
                                         {"pt_BR", "Português"},
                                         {"en", "English"},
                                         {"fr", "System language"}})
            QCOMPARE(LanguageTileModel::labelOf(texts("en"), LanguageTileModel::choiceOf(c.stored)), c.label);
        QCOMPARE(LanguageTileModel::labelOf(texts("pt"), QString()), "Idioma do sistema");
        QCOMPARE(LanguageTileModel::labelOf(texts("pt"), "en"), "English");
        QCOMPARE(ThemeTileModel::labelOf(texts("es"), ThemeMode::system), "Igual que el sistema");
        QCOMPARE(ThemeTileModel::labelOf(texts("pt"), ThemeMode::dark), "Escuro");
        QCOMPARE(ThemeTileModel::iconOf(ThemeMode::light), "light_mode");

        // A store that answers at once, so the language's restore has ended before the scope goes.
        struct EmptyStore : PreferenceStore {
            Task<std::optional<QString>> getString(QString) override { co_return std::nullopt; }
            Task<> setString(QString, QString) override { co_return; }
            Task<> remove(QString) override { co_return; }
        };
        // Attaching the language model reads the store; with nothing stored it offers four choices
        // and selects the first, the system language.
        ProviderContainer container({preferenceStoreProvider.overrideWithValue(
            std::shared_ptr<PreferenceStore>(std::make_shared<EmptyStore>()))});
        SnackBarHost host;
        auto* model = new LanguageTileModel(&host);
        model->attach(container);
        QTRY_COMPARE(model->choices().size(), 4);
        QCOMPARE(model->choices().first().toMap().value("selected").toBool(), true);  // nothing stored: the system
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(0)));  // the restore reads on the next turn
    }

    // A default loyalty config grants no points; wholeNumber trims " 5 " to 5, turns "" into 0,
    // and rejects "12x" entirely as 0 rather than reading its leading digits, and any per-currency
    // rate above zero grants points on its own.
    void pointsWarningFollowsTheWorkingSettings() {
        LoyaltyConfig loyalty;
        QVERIFY(!loyalty.grantsPoints());
        loyalty.pointsPerService = FeaturesScreenModel::wholeNumber(" 5 ");
        QVERIFY(loyalty.grantsPoints());
        loyalty.pointsPerService = FeaturesScreenModel::wholeNumber("");
        QVERIFY(!loyalty.grantsPoints());
        loyalty.pointsPerCurrencyUnit = Number(0.5);
        QVERIFY(loyalty.grantsPoints());  // a rate above 0 always grants points
        QCOMPARE(FeaturesScreenModel::wholeNumber("12x"), 0);

        // towingToSave trims the typed phone, turns a blank one into no phone, and keeps the
        // working config's other fields, such as the 30 km radius.
        const TowingConfig working{true, QStringLiteral("+52 1"), 30};
        QCOMPARE(FeaturesScreenModel::towingToSave(working, "  +52 55 1234 5678 ").phone,
                 QStringLiteral("+52 55 1234 5678"));
        QCOMPARE(FeaturesScreenModel::towingToSave(working, "   ").phone, std::nullopt);
        QCOMPARE(FeaturesScreenModel::towingToSave(working, "").radiusKm, 30);
    }

    // The model copies the dealership once it loads, then edits only its working copy: turning
    // loyalty on with no points per service shows the warning, typing "5" hides it and clearing
    // the text shows it again.
    void featuresCopyTheDealershipOnce() {
        Dealership dealership = dealershipWith(true, true);
        dealership.towingConfig.phone = "+52 55 0000 0000";
        ModelFixture<FeaturesScreenModel> page(dealership);
        QTRY_VERIFY(page.model->loaded());
        QVERIFY(page.model->towing());
        QCOMPARE(page.model->towingPhone(), "+52 55 0000 0000");
        page.model->setFeature("towing", false);
        page.model->setFeature("loyalty", true);
        QVERIFY(!page.model->towing());
        QVERIFY(page.model->showPointsWarning());
        page.model->setPointsText("5");
        QVERIFY(!page.model->showPointsWarning());
        page.model->setPointsText("");
        QVERIFY(page.model->showPointsWarning());
    }

    // days() has one entry per weekday: index 1 shows only mon's first range, and index 0 is a day
    // with no ranges, shown as "Closed".
    void hoursEditor() {
        Dealership dealership;
        dealership.id = "d1";
        dealership.workingHours = {{"mon", {{"09:00", "13:00"}, {"15:00", "19:00"}}}, {"tue", {{"08:00", "17:00"}}}};
        ModelFixture<WorkshopScreenModel> page(dealership);
        QTRY_VERIFY(page.model->loaded());
        WorkshopScreenModel& model = *page.model;
        QCOMPARE(model.workingHours().size(), 7);                                        // every day, closed ones empty
        QCOMPARE(model.days().at(1).toMap().value("text").toString(), "09:00 – 13:00");  // the first range shown
        QCOMPARE(model.days().at(0).toMap().value("text").toString(), "Closed");
        // A closed day's pickers start at 09:00 and 18:00.
        QCOMPARE(model.days().at(0).toMap().value("start").toString(), "09:00");
        QCOMPARE(model.days().at(0).toMap().value("end").toString(), "18:00");

        model.setDay("tue", "18:00", "09:00");  // an end before the start is kept as chosen
        model.clearDay("wed");
        QCOMPARE(model.workingHours().value("mon").size(), 2);  // untouched: written back whole
        QCOMPARE(model.workingHours().value("tue"), (QList<TimeRange>{{"18:00", "09:00"}}));
        // setDay replaces all of a day's ranges with one, so mon's two ranges become the single
        // 10:00–14:00 range.
        model.setDay("mon", "10:00", "14:00");
        QCOMPARE(model.workingHours().value("mon"), (QList<TimeRange>{{"10:00", "14:00"}}));
        model.clearDay("mon");
        QVERIFY(model.workingHours().value("mon").isEmpty());

        // pickerStart reads "HH:MM" and falls back to 9:00 for unreadable or empty text; timeText
        // pads both parts to two digits.
        QCOMPARE(WorkshopScreenModel::pickerStart("09:30"), std::make_pair(9, 30));
        QCOMPARE(WorkshopScreenModel::pickerStart("xx:yy"), std::make_pair(9, 0));
        QCOMPARE(WorkshopScreenModel::pickerStart(""), std::make_pair(9, 0));
        QCOMPARE(WorkshopScreenModel::timeText(7, 5), "07:05");
        QCOMPARE(WorkshopScreenModel::weekdayLabel(texts("pt"), "mon"), "Segunda");
    }

    // The rule index picks the field, 1 for capacity per slot and 3 for days ahead; zero or blank
    // text keeps the stored 2, and the fields that were not edited, such as the 30 slot minutes,
    // keep their stored values.
    void slotRulesKeepTheLastValueAboveZero() {
        const SlotConfig stored;  // 30 / 2 / 2 / 30
        QCOMPARE(WorkshopScreenModel::withSlotRule(stored, 1, "0").capacityPerSlot, 2);
        QCOMPARE(WorkshopScreenModel::withSlotRule(stored, 1, "").capacityPerSlot, 2);
        QCOMPARE(WorkshopScreenModel::withSlotRule(stored, 1, "3").capacityPerSlot, 3);
        QCOMPARE(WorkshopScreenModel::withSlotRule(stored, 3, " 90 ").maxDaysAhead, 90);
        QCOMPARE(WorkshopScreenModel::withSlotRule(stored, 3, " 90 ").slotMinutes, 30);
    }

    // One failed save reports the name, phone and e-mail errors together; a name of only spaces
    // counts as missing.
    void workshopFormChecksBeforeSaving() {
        ModelFixture<WorkshopScreenModel> page(dealershipWith(true, true));
        QTRY_VERIFY(page.model->loaded());
        QVERIFY(!page.model->save("  ", "555", "ana@", ""));
        QCOMPARE(page.model->nameError(), "This field is required.");
        QCOMPARE(page.model->phoneError(), "Enter a valid phone number including the country code.");
        QCOMPARE(page.model->emailError(), "Enter a valid email address.");
    }

    // Kilometres and months are joined with " / ", and a zero part is left out, so 0 km and 0
    // months give an empty label; the plural "months" is used even for 1.
    void intervalLabelsInThreeLanguages() {
        struct Case {
            MaintenanceInterval interval;
            const char* language;
            QString label;
        };
        const QList<Case> cases{
            {{5000, 6, std::nullopt}, "en", "5000 km / 6 months"},
            {{5000, 6, std::nullopt}, "es", "5000 km / 6 meses"},
            {{12000, 0, std::nullopt}, "pt", "12000 km"},
            {{0, 1, std::nullopt}, "en", "1 months"},
            {{0, 0, std::nullopt}, "en", ""},
        };
        for (const Case& c : cases) QCOMPARE(PlansScreenModel::intervalLabel(texts(c.language), c.interval), c.label);
        MaintenancePlan plan;
        plan.intervals = {{10000, 12, std::nullopt}, {0, 1, std::nullopt}};
        QCOMPARE(PlansScreenModel::planSubtitle(texts("en"), plan), "10000 km / 12 months · 1 months");
        QCOMPARE(vehicleTypeLabel(texts("es"), VehicleType::atv), "Cuatrimoto");
        QCOMPARE(vehicleTypeIcon(VehicleType::moto), "two_wheeler");
    }

    // A new sheet starts with one car interval of 5000 km or 6 months, and removing it is refused
    // while it is the only one.
    void planSheetWorkingIntervals() {
        SnackBarHost host;
        auto* sheet = new PlanSheetModel(&host);
        QCOMPARE(sheet->typeIndex(), 0);  // a car plan
        QCOMPARE(sheet->workingIntervals(), (QList<MaintenanceInterval>{{5000, 6, std::nullopt}}));
        QVERIFY(!sheet->canRemove());
        sheet->removeInterval(0);
        QCOMPARE(sheet->workingIntervals().size(), 1);  // a single interval stays
        // The two added intervals start at 0 km and 0 months; after setting the second one's km
        // and the third one's months, removing the first leaves {10000, 0} and {0, 12}, and the
        // months text is trimmed.
        sheet->addInterval();
        sheet->addInterval();
        sheet->setKm(1, "10000");
        sheet->setMonths(2, " 12 ");
        QVERIFY(sheet->canRemove());
        sheet->removeInterval(0);
        QCOMPARE(sheet->workingIntervals(),
                 (QList<MaintenanceInterval>{{10000, 0, std::nullopt}, {0, 12, std::nullopt}}));
        QCOMPARE(sheet->intervals().at(0).toMap().value("km").toString(), "10000");
        QCOMPARE(sheet->intervals().at(1).toMap().value("months").toString(), "12");
        // A blank name stops the save; so does having no usable interval.
        QVERIFY(!sheet->save(" "));
        QCOMPARE(sheet->nameError(), "This field is required.");
        // Both remaining intervals are now zero, so the save fails for lack of a usable interval
        // while the name error is cleared because the name is not blank.
        sheet->setKm(0, "0");
        sheet->setMonths(1, "");
        QVERIFY(!sheet->save("Básico"));
        QCOMPARE(sheet->nameError(), QString());
    }

    // The row of the user id passed in is titled with " · You" and cannot be removed. The avatar
    // is the trimmed name's first character in upper case, so " émile " gives "É", and the emoji
    // is kept whole. With no name, the title is the user id and the avatar its first letter. A
    // member with no role given is an asesor, shown as "Service advisor".
    void teamRows() {
        const QList<Member> members{member("u-ana", "Ana", StaffRole::admin), member("u-emile", " émile "),
                                    member("u-x9", QString()), member("u-pic", "🚗 Taller")};
        const auto rows = TeamScreenModel::rowsFor(texts("en"), members, QString("u-ana"));
        QCOMPARE(rows[0].title, "Ana · You");
        QVERIFY(!rows[0].removable);
        QVERIFY(rows[1].removable);
        QCOMPARE(rows[1].avatar, "É");
        QCOMPARE(rows[2].title, "u-x9");  // no name, no e-mail: the user id
        QCOMPARE(rows[2].avatar, "U");
        QCOMPARE(rows[3].avatar, "🚗");
        QCOMPARE(rows[1].subtitle, "Service advisor");
        QCOMPARE(TeamScreenModel::rowsFor(texts("es"), members, QString("u-ana"))[0].title, "Ana · Tú");
        QCOMPARE(TeamScreenModel::avatarOf(QString()), QString());
    }
};

// Creates the application object and runs each private slot in turn, calling init before each one.
QTEST_MAIN(AdminModelsTest)
#include "admin_models_test.moc"
