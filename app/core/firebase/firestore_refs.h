#pragma once
// Every collection of the document store, named once. Repositories build their references here
// and nowhere else; "loyaltyAccounts" is opened by name with `loyaltyAccountId`.

#include "velmorant/cloud/store_client.h"

#include <QString>

namespace velmorant {

class FirestoreRefs {
public:
    static cloud::CollectionReference usersRef(cloud::StoreClient& db);
    static cloud::DocumentReference userRef(cloud::StoreClient& db, const QString& uid);
    static cloud::CollectionReference dealershipsRef(cloud::StoreClient& db);
    static cloud::DocumentReference dealershipRef(cloud::StoreClient& db, const QString& dealershipId);
    static cloud::CollectionReference membersRef(cloud::StoreClient& db, const QString& dealershipId);
    static cloud::CollectionReference maintenancePlansRef(cloud::StoreClient& db, const QString& dealershipId);
    static cloud::CollectionReference vehiclesRef(cloud::StoreClient& db);
    static cloud::DocumentReference vehicleRef(cloud::StoreClient& db, const QString& vehicleId);
    static cloud::CollectionReference odometerLogsRef(cloud::StoreClient& db, const QString& vehicleId);
    static cloud::CollectionReference serviceOrdersRef(cloud::StoreClient& db);
    static cloud::CollectionReference orderItemsRef(cloud::StoreClient& db, const QString& orderId);
    static cloud::CollectionReference orderPaymentsRef(cloud::StoreClient& db, const QString& orderId);
    static cloud::CollectionReference appointmentsRef(cloud::StoreClient& db);
    static cloud::CollectionReference chatsRef(cloud::StoreClient& db);
    static cloud::CollectionReference messagesRef(cloud::StoreClient& db, const QString& chatId);
    static cloud::CollectionReference ratingsRef(cloud::StoreClient& db);
    static cloud::CollectionReference faultReportsRef(cloud::StoreClient& db);
    static cloud::CollectionReference assistanceRequestsRef(cloud::StoreClient& db);
    static cloud::CollectionReference vehicleLinkRequestsRef(cloud::StoreClient& db);
    static cloud::CollectionReference notificationsRef(cloud::StoreClient& db);
};

// The loyalty account of an owner at a dealership: the owner's uid, "_", the dealership id.
// The dealership comes first here although its id ends the result.
QString loyaltyAccountId(const QString& dealershipId, const QString& ownerUid);

}  // namespace velmorant
