/*
 * Supplies empty bodies for room and synchronisation operations: a call returns at once, reads no
 * message and changes no state. rooms.cpp defines some of the same functions, vorn_roomstart among
 * them, so one program cannot link both.
 */
#include "net/engine/room_sync.h"

#include "net/engine/vorn_state.h"

namespace net {

void vorn_syncInstances(engine::World&, VornState&) {}
void vorn_recieveVarGroup(engine::World&, VornState&, std::string&) {}

void vorn_roomstart(engine::World&, VornState&) {}
void vorn_roomend(engine::World&, VornState&) {}

void vorn_serverHandleInstanceRemoved(engine::World&, VornState&) {}
void vorn_serverHandleRoomChange(engine::World&, VornState&) {}
void vorn_clientHandleInstanceRemoved(engine::World&, VornState&) {}

void vorn_serverBroadcastUnsync(engine::World&, VornState&, const std::string&) {}
void vorn_cleanUpInstance(engine::World&, VornState&, engine::Entity&) {}
void vorn_serverRemoveBackup(engine::World&, VornState&, const std::string&) {}

}  // namespace net
