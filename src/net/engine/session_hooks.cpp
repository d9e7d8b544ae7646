/*
 * Gives the calls of the step, the network dispatch and the room events empty bodies, so a caller
 * can run through its whole sequence while the world, the state and the current event stay as they
 * were.
 */
#include "net/engine/session_hooks.h"

#include "net/engine/vorn_state.h"

namespace net {

void vorn_serverCheckConnections(engine::World&, VornState&) {}
void vorn_syncInstances(engine::World&, VornState&) {}
void vorn_clientConnect(engine::World&, VornState&) {}
// A caller testing for 1 takes this as no live connection.
int vorn_clientCheckConnection(engine::World&, VornState&) { return 0; }
void vorn_clientStop(engine::World&, VornState&) {}
void vorn_sendSignedPackets(engine::World&, VornState&) {}

void vorn_serverSyncPlayersSKARN(engine::World&, VornState&) {}
void vorn_serverConnectNetworking(engine::World&, VornState&) {}
void vorn_serverCheckConnectionsNetworking(engine::World&, VornState&) {}
void vorn_serverNetworking(engine::World&, VornState&) {}
void vorn_clientConnectNetworking(engine::World&, VornState&) {}
void vorn_clientCheckConnectionNetworking(engine::World&, VornState&) {}
void vorn_clientNetworking(engine::World&, VornState&) {}
void vorn_recieveSignedPackets(engine::World&, VornState&) {}

void vorn_roomstart(engine::World&, VornState&) {}
void vorn_roomend(engine::World&, VornState&) {}

}  // namespace net
