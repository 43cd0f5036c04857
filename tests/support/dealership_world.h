#pragma once
// The world the data tests share, on a running service with the app's backend: dealerships founded
// through "createDealership" with their admins, staff who joined by invitation, owners, and the
// vehicles and service orders between them written as the service keeps them.
//
// `User` is a test's own person (each test builds the provider scope its feature needs): a
// SignedInClients made from (service, folder, e-mail), with setSession(SessionState) and
// call(function name, data). Users must be gone before the world (it owns the service).

#include "cloud/cloud_test_server.h"
#include "core/auth/session_state.h"
#include "core/auth/staff_role.h"
#include "documents/store_service.h"
#include "features/vehicles/domain/vehicle.h"
#include "util/log.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>

namespace velmorant::testing {

template <typename User>
class DealershipWorld {
public:
    // Users keep their clients in numbered folders under `userFolders`.
    explicit DealershipWorld(QString userFolders) : userFolders_(std::move(userFolders)) {
        server::setLogSink([](const std::string&) {});
        service_ = std::make_unique<CloudTestServer>(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
    }
    ~DealershipWorld() {
        service_.reset();
        server::setLogSink(nullptr);
    }
    DealershipWorld(const DealershipWorld&) = delete;
    DealershipWorld& operator=(const DealershipWorld&) = delete;

    CloudTestServer& service() { return *service_; }

    // A person signed up as `name`@example.com, in the session their User starts with.
    std::unique_ptr<User> newUser(const QString& name) {
        return std::make_unique<User>(*service_, userFolders_ + QStringLiteral("/%1").arg(++users_),
                                      name + QStringLiteral("@example.com"));
    }

    // `admin` founds a dealership and is signed in as its administrator; gives its id.
    QString foundDealership(User& admin, const QString& name = QStringLiteral("Taller Sur"),
                            const QString& currency = QStringLiteral("MXN"),
                            const QString& locale = QStringLiteral("es")) {
        const QString id =
            admin
                .call("createDealership",
                      {{"name", name}, {"currency", currency}, {"timezone", "America/Mexico_City"}, {"locale", locale}})
                .value("dealershipId")
                .toString();
        admin.setSession(SessionStaff{admin.uid, id, StaffRole::admin});
        return id;
    }

    // A person (`name`@example.com) who joined the dealership of `admin` (signed in as its
    // administrator) with `role` through an invitation, signed in as that staff member.
    std::unique_ptr<User> newStaff(User& admin, const QString& dealershipId, StaffRole role, const QString& name) {
        const QString code = admin.call("createStaffInvite", {{"role", staffRoleValue(role)}, {"expiresInDays", 7}})
                                 .value("code")
                                 .toString();
        auto user = newUser(name);
        user->call("redeemStaffInvite", {{"code", code}});
        user->setSession(SessionStaff{user->uid, dealershipId, role});
        return user;
    }

    // A vehicle of the dealership ("Nissan Versa", a plate of its own), linked to the owner "Ana
    // Ruiz" when an owner is given; as the app reads it.
    Vehicle seedVehicle(const QString& dealershipId, const std::optional<QString>& ownerUid, qint64 km = 40'000) {
        const QString id = QStringLiteral("v%1").arg(++seeded_);
        const std::string plate = "ABC12" + std::to_string(seeded_);
        store::Map fields{{"dealershipId", dealershipId.toStdString()},
                          {"plate", plate},
                          {"brand", "Nissan"},
                          {"model", "Versa"},
                          {"currentKm", std::int64_t{km}}};
        QVariantMap data{{"dealershipId", dealershipId},
                         {"plate", QString::fromStdString(plate)},
                         {"brand", "Nissan"},
                         {"model", "Versa"},
                         {"currentKm", km}};
        if (ownerUid) {
            fields.emplace("ownerUid", ownerUid->toStdString());
            fields.emplace("ownerName", "Ana Ruiz");
            data.insert("ownerUid", *ownerUid);
            data.insert("ownerName", "Ana Ruiz");
        }
        service_->commitAsServer(
            {store::Write::set(store::ResourcePath::parse("vehicles").child(id.toStdString()), fields)});
        return Vehicle::fromDoc(id, data);
    }

    // A service order of the dealership for the owner in `status` (a stored word); gives its id.
    QString seedOrder(const QString& dealershipId, const QString& ownerUid, const std::string& status = "entregada") {
        const QString id = QStringLiteral("o%1").arg(++seeded_);
        service_->commitAsServer({store::Write::set(
            store::ResourcePath::parse("serviceOrders").child(id.toStdString()),
            {{"dealershipId", dealershipId.toStdString()}, {"ownerUid", ownerUid.toStdString()}, {"status", status}})});
        return id;
    }

private:
    QString userFolders_;
    std::unique_ptr<CloudTestServer> service_;
    int users_ = 0;
    int seeded_ = 0;
};

}  // namespace velmorant::testing
