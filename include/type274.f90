! The Type274 component library as Fortran calls it: interfaces to all of its exported
! routines, bound to their export names. Compile this file with your own sources and link
! against the library (libType274.so, or Type274.dll through its import library Type274.lib).
!
! Calling contract: every argument by reference; the length of each text argument follows by
! value, as integer(c_int32_t), after all the other arguments. A routine whose result is text is
! called as a subroutine with the result buffer and its length first; it writes its declared
! number of characters, blank-filled, and never more than the length given. Logicals are
! integer(c_int32_t), -1 for true and 0 for false. On 32-bit Windows the convention is cdecl
! and the names are undecorated.
module type274
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_int32_t
  implicit none
  private :: c_char, c_double, c_int32_t

  ! The elements of a unit's protocol record INFO, numbered from 1 as in info(1:ZODIRA_INFO_LENGTH).
  integer(c_int32_t), parameter :: ZODIRA_INFO_UNIT_NUMBER = 1
  integer(c_int32_t), parameter :: ZODIRA_INFO_TYPE_NUMBER = 2
  integer(c_int32_t), parameter :: ZODIRA_INFO_INPUTS = 3
  integer(c_int32_t), parameter :: ZODIRA_INFO_PARAMETERS = 4
  integer(c_int32_t), parameter :: ZODIRA_INFO_DERIVATIVES = 5
  integer(c_int32_t), parameter :: ZODIRA_INFO_OUTPUTS = 6
  integer(c_int32_t), parameter :: ZODIRA_INFO_CALL_KIND = 7
  integer(c_int32_t), parameter :: ZODIRA_INFO_ITERATION = 8
  integer(c_int32_t), parameter :: ZODIRA_INFO_SET_ON_INITIALISATION = 9
  integer(c_int32_t), parameter :: ZODIRA_INFO_STORAGE_SPOTS = 10
  integer(c_int32_t), parameter :: ZODIRA_INFO_PROTOCOL_VERSION = 12
  integer(c_int32_t), parameter :: ZODIRA_INFO_SKIP_WHEN_POSITIVE = 13
  integer(c_int32_t), parameter :: ZODIRA_INFO_LENGTH = 15

  ! Kinds of call in info(ZODIRA_INFO_CALL_KIND); any other value is an ordinary call.
  integer(c_int32_t), parameter :: ZODIRA_CALL_VERSION_QUERY = -2
  integer(c_int32_t), parameter :: ZODIRA_CALL_INITIALISATION = -1
  integer(c_int32_t), parameter :: ZODIRA_CALL_ORDINARY = 0

  ! info(ZODIRA_INFO_ITERATION) on a call the component leaves alone.
  integer(c_int32_t), parameter :: ZODIRA_SKIP_CALL = -1

  ! The protocol version the component follows.
  integer(c_int32_t), parameter :: ZODIRA_PROTOCOL_VERSION = 16

  ! Special error codes of MESSAGES, passed by the caller that drives a simulation.
  integer(c_int32_t), parameter :: ZODIRA_MESSAGES_HEADERS = -1000
  integer(c_int32_t), parameter :: ZODIRA_MESSAGES_ENDED_NORMALLY = -500
  integer(c_int32_t), parameter :: ZODIRA_MESSAGES_ENDED_WITH_ERRORS = -400

  interface
    ! The heat pump component; a Fortran name of its own, since the module is called type274.
    ! Arguments 4 and 5 are not read. Returns 1.
    function type274Component(time, inputs, outputs, states, derivatives, parameters, info) result(status) &
        bind(C, name="TYPE274")
      import :: c_double, c_int32_t
      real(c_double), intent(in) :: time
      real(c_double), intent(in) :: inputs(*)
      real(c_double), intent(inout) :: outputs(*)
      real(c_double), intent(in) :: states(*)
      real(c_double), intent(in) :: derivatives(*)
      real(c_double), intent(in) :: parameters(*)
      integer(c_int32_t), intent(inout) :: info(*)
      integer(c_int32_t) :: status
    end function type274Component

    ! Reports one message, or writes the headers and summaries (the ZODIRA_MESSAGES_ codes).
    subroutine MESSAGES(errorCode, message, severity, unitNo, typeNo, messageLength, severityLength) &
        bind(C, name="MESSAGES")
      import :: c_char, c_int32_t
      integer(c_int32_t), intent(in) :: errorCode
      character(kind=c_char), intent(in) :: message(*)
      character(kind=c_char), intent(in) :: severity(*)
      integer(c_int32_t), intent(in) :: unitNo
      integer(c_int32_t), intent(in) :: typeNo
      integer(c_int32_t), value :: messageLength
      integer(c_int32_t), value :: severityLength
    end subroutine MESSAGES

    subroutine TYPECK(option, info, nInputs, nParameters, nDerivatives) bind(C, name="TYPECK")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: option
      integer(c_int32_t), intent(inout) :: info(*)
      integer(c_int32_t), intent(in) :: nInputs
      integer(c_int32_t), intent(in) :: nParameters
      integer(c_int32_t), intent(in) :: nDerivatives
    end subroutine TYPECK

    subroutine LINKCK(callerName, missingName, option, number, callerNameLength, missingNameLength) &
        bind(C, name="LINKCK")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: callerName(*)
      character(kind=c_char), intent(in) :: missingName(*)
      integer(c_int32_t), intent(in) :: option
      integer(c_int32_t), intent(in) :: number
      integer(c_int32_t), value :: callerNameLength
      integer(c_int32_t), value :: missingNameLength
    end subroutine LINKCK

    ! Scalar queries.
    function getMaxDescripLength() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETMAXDESCRIPLENGTH")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getMaxDescripLength

    function getMaxFileWidth() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETMAXFILEWIDTH")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getMaxFileWidth

    function getMaxLabelLength() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETMAXLABELLENGTH")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getMaxLabelLength

    function getMaxPathLength() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getMaxPathLength

    function getnMaxStorageSpots() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNMAXSTORAGESPOTS")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getnMaxStorageSpots

    function getMinimumTimeStep() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP")
      import :: c_double
      real(c_double) :: answer
    end function getMinimumTimeStep

    function getSimulationStartTime() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME")
      import :: c_double
      real(c_double) :: answer
    end function getSimulationStartTime

    function getSimulationStartTimeV15() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIMEV15")
      import :: c_double
      real(c_double) :: answer
    end function getSimulationStartTimeV15

    function getSimulationStopTime() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETSIMULATIONSTOPTIME")
      import :: c_double
      real(c_double) :: answer
    end function getSimulationStopTime

    function getSimulationTimeStep() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP")
      import :: c_double
      real(c_double) :: answer
    end function getSimulationTimeStep

    function getConvergenceTolerance() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONVERGENCETOLERANCE")
      import :: c_double
      real(c_double) :: answer
    end function getConvergenceTolerance

    function getnMaxIterations() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNMAXITERATIONS")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getnMaxIterations

    function getnMaxWarnings() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getnMaxWarnings

    function getnTimesteps() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNTIMESTEPS")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getnTimesteps

    function getNumericalSolver() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNUMERICALSOLVER")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getNumericalSolver

    function getTimeReport() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETTIMEREPORT")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getTimeReport

    function getVersionNumber() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETVERSIONNUMBER")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getVersionNumber

    function getMinorVersionNumber() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETMINORVERSIONNUMBER")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getMinorVersionNumber

    function getListingFileLogicalUnit() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getListingFileLogicalUnit

    function getNumberOfErrors() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getNumberOfErrors

    function getNumberOfWarnings() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getNumberOfWarnings

    function errorFound() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_ERRORFOUND")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function errorFound

    function checkStability() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_CHECKSTABILITY")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function checkStability

    function getIterationNumber(unit) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t) :: answer
    end function getIterationNumber

    ! Text queries: the result buffer and its length first.
    subroutine getDeckFileName(buffer, bufferLength) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETDECKFILENAME")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
    end subroutine getDeckFileName

    subroutine getZodiraExeDir(buffer, bufferLength) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETZODIRAEXEDIR")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
    end subroutine getZodiraExeDir

    subroutine getZodiraInputFileDir(buffer, bufferLength) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETZODIRAINPUTFILEDIR")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
    end subroutine getZodiraInputFileDir

    subroutine getZodiraRootDir(buffer, bufferLength) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
    end subroutine getZodiraRootDir

    subroutine getZodiraUserLibDir(buffer, bufferLength) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETZODIRAUSERLIBDIR")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
    end subroutine getZodiraUserLibDir

    subroutine getZodiraDebugLibDir(buffer, bufferLength) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETZODIRADEBUGLIBDIR")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
    end subroutine getZodiraDebugLibDir

    subroutine getFormat(buffer, bufferLength, unit, index) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETFORMAT")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: index
    end subroutine getFormat

    subroutine getLabel(buffer, bufferLength, unit, index) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETLABEL")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: index
    end subroutine getLabel

    subroutine getVariableDescription(buffer, bufferLength, unit, index) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETVARIABLEDESCRIPTION")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: index
    end subroutine getVariableDescription

    subroutine getVariableUnits(buffer, bufferLength, unit, index) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: index
    end subroutine getVariableUnits

    ! Connection queries: the plain routine reads the connection table, its S1 twin the original one.
    function getConnectedUnitNumber(unit, input) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
      integer(c_int32_t) :: answer
    end function getConnectedUnitNumber

    function getConnectedUnitNumberS1(unit, input) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBERS1")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
      integer(c_int32_t) :: answer
    end function getConnectedUnitNumberS1

    function getConnectedOutputNumber(unit, input) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBER")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
      integer(c_int32_t) :: answer
    end function getConnectedOutputNumber

    function getConnectedOutputNumberS1(unit, input) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBERS1")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
      integer(c_int32_t) :: answer
    end function getConnectedOutputNumberS1

    function getConnectedTypeNumber(unit, input) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBER")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
      integer(c_int32_t) :: answer
    end function getConnectedTypeNumber

    function getConnectedTypeNumberS1(unit, input) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBERS1")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
      integer(c_int32_t) :: answer
    end function getConnectedTypeNumberS1

    subroutine getConnectedVariableType(buffer, bufferLength, unit, input) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
    end subroutine getConnectedVariableType

    subroutine getConnectedVariableTypeS1(buffer, bufferLength, unit, input) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPES1")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
    end subroutine getConnectedVariableTypeS1

    subroutine getConnectedVariableUnit(buffer, bufferLength, unit, input) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
    end subroutine getConnectedVariableUnit

    subroutine getConnectedVariableUnitS1(buffer, bufferLength, unit, input) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNITS1")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t), intent(in) :: input
    end subroutine getConnectedVariableUnitS1

    ! Logical unit queries.
    function getNextAvailableLogicalUnit() result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT")
      import :: c_int32_t
      integer(c_int32_t) :: answer
    end function getNextAvailableLogicalUnit

    function logicalUnitIsOpen(unit) result(answer) &
        bind(C, name="ZODIRAFUNCTIONS_mp_LOGICALUNITISOPEN")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      integer(c_int32_t) :: answer
    end function logicalUnitIsOpen

    subroutine getLUFileName(buffer, bufferLength, unit) &
        bind(C, name="ZODIRAFUNCTIONS_mp_GETLUFILENAME")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_int32_t), value :: bufferLength
      integer(c_int32_t), intent(in) :: unit
    end subroutine getLUFileName
  end interface
end module type274
