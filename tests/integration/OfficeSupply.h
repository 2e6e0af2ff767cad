#pragma once
// One month's supply for Reggio nell'Emilia (H223), as the agency sends it: a new
// building of two units and a variation of one unit, with their census data, room
// polygons and floor plans. Document data files are Windows-1252 records of 350
// characters.

#include <QByteArray>
#include <QString>

namespace pelorin::test::office {

inline const QString kBelfiore = QStringLiteral("H223");
inline const QString kStun = QStringLiteral("H223_202403");
inline const QString kPeriod = QStringLiteral("03/2024");
// The municipality as the engine's register names it.
inline const QString kRegisterName = QStringLiteral("REGGIO NELL'EMILIA");

inline const QString kNewBuilding = QStringLiteral("RE0045001");  // kind 'A'
inline const QString kVariation = QStringLiteral("RE0045002");    // kind 'V'

// The address of the new building's first unit, with a letter beyond ASCII.
inline const QString kAddress = QStringLiteral("VIA SAN NICOLÒ");

QByteArray newBuildingDocument();
QByteArray variationDocument();

// Writes <STUN>_40_1.zip, the census package as <STUN>_41_1_1.zip and _2.zip, and
// <STUN>_42_1.zip with its plan zip into `folder`.
bool writeSupply(const QString& folder, QString* error);

// Units of the supply, and of each document.
inline constexpr int kUnits = 3;
inline constexpr int kPolygonsPerUnit = 2;

}  // namespace pelorin::test::office
