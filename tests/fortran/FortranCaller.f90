! A Fortran caller of the library through the module type274, as a component author builds
! one: the component through its handshake and one heating step, a scalar and a text query,
! a free-text message and a type check that finds a wrong count, and the lines these leave in
! the log file "log" of the working directory. Prints each mismatch; stops with code 1 on any.
program fortran_caller
  use, intrinsic :: iso_c_binding, only: c_double, c_int32_t
  use type274
  implicit none

  integer :: failures = 0

  call checkComponent()
  call checkQueries()
  call checkReports()
  call checkLog()

  if (failures > 0) then
    print '(i0, a)', failures, " checks failed"
    error stop 1
  end if
  print '(a)', "all checks passed"

contains

  subroutine fail(what)
    character(len=*), intent(in) :: what
    failures = failures + 1
    print '(2a)', "FAILED: ", what
  end subroutine fail

  subroutine expectInteger(what, actual, expected)
    character(len=*), intent(in) :: what
    integer(c_int32_t), intent(in) :: actual, expected
    character(len=80) :: detail
    if (actual /= expected) then
      write (detail, '(a, i0, a, i0)') " is ", actual, ", expected ", expected
      call fail(what // trim(detail))
    end if
  end subroutine expectInteger

  ! Equal when rounded to the ten significant digits the figures are known to.
  subroutine expectClose(what, actual, expected)
    character(len=*), intent(in) :: what
    real(c_double), intent(in) :: actual, expected
    character(len=20) :: actualDigits, expectedDigits
    write (actualDigits, '(es20.9e3)') actual
    write (expectedDigits, '(es20.9e3)') expected
    if (actualDigits /= expectedDigits) then
      call fail(what // " is " // trim(adjustl(actualDigits)) // ", expected " // trim(adjustl(expectedDigits)))
    end if
  end subroutine expectClose

  subroutine expectText(what, actual, expected)
    character(len=*), intent(in) :: what, actual, expected
    if (actual /= expected) call fail(what // ' is "' // trim(actual) // '", expected "' // expected // '"')
  end subroutine expectText

  ! The heat pump unit of a deck that gives it 2 inputs, 2 parameters and no derivatives, at
  ! load 3000 and entering temperature 10 with parameters 1000 and 4.19.
  subroutine checkComponent()
    integer(c_int32_t) :: info(ZODIRA_INFO_LENGTH)
    real(c_double) :: inputs(2), outputs(4), parameters(2), unused(1)

    info = 0
    info(ZODIRA_INFO_UNIT_NUMBER) = 5
    info(ZODIRA_INFO_TYPE_NUMBER) = 274
    info(ZODIRA_INFO_INPUTS) = 2
    info(ZODIRA_INFO_PARAMETERS) = 2
    info(ZODIRA_INFO_DERIVATIVES) = 0
    inputs = [3000.0_c_double, 10.0_c_double]
    parameters = [1000.0_c_double, 4.19_c_double]
    unused = 0.0_c_double
    outputs = -1.0_c_double

    info(ZODIRA_INFO_CALL_KIND) = ZODIRA_CALL_VERSION_QUERY
    call expectInteger("TYPE274 result", &
                       type274Component(0.0_c_double, inputs, outputs, unused, unused, parameters, info), 1)
    call expectInteger("protocol version", info(ZODIRA_INFO_PROTOCOL_VERSION), ZODIRA_PROTOCOL_VERSION)

    info(ZODIRA_INFO_CALL_KIND) = ZODIRA_CALL_INITIALISATION
    call expectInteger("TYPE274 result", &
                       type274Component(0.0_c_double, inputs, outputs, unused, unused, parameters, info), 1)
    call expectInteger("number of outputs", info(ZODIRA_INFO_OUTPUTS), 4)

    info(ZODIRA_INFO_CALL_KIND) = ZODIRA_CALL_ORDINARY
    call expectInteger("TYPE274 result", &
                       type274Component(1.0_c_double, inputs, outputs, unused, unused, parameters, info), 1)
    call expectClose("part-load ratio", outputs(1), 0.4248240756_c_double)
    call expectClose("leaving temperature", outputs(2), 8.340275561_c_double)
    call expectClose("capacity to power", outputs(3), 27.90664815_c_double)
    call expectClose("power", outputs(4), 253.0489018_c_double)
  end subroutine checkComponent

  subroutine checkQueries()
    character(len=310) :: buffer
    integer(c_int32_t) :: unit, index

    call expectClose("time step", getSimulationTimeStep(), 1.0_c_double)
    call expectInteger("path length", getMaxPathLength(), 300)

    ! A text result fills its 300 characters and leaves the rest of a longer buffer alone.
    buffer = repeat("#", len(buffer))
    unit = 1
    index = 1
    call getLabel(buffer, int(len(buffer), c_int32_t), unit, index)
    call expectText("label", buffer(1:300), "Label not available")
    call expectText("buffer past the label", buffer(301:), repeat("#", 10))
  end subroutine checkQueries

  subroutine checkReports()
    character(len=*), parameter :: note = "Written by a Fortran component"
    character(len=*), parameter :: severity = "Notice"
    integer(c_int32_t) :: info(ZODIRA_INFO_LENGTH)
    integer(c_int32_t), parameter :: freeText = -1, unitNo = 7, typeNo = 274
    integer(c_int32_t), parameter :: checkCounts = 1, inputs = 2, parameters = 2, derivatives = 0

    call MESSAGES(freeText, note, severity, unitNo, typeNo, int(len(note), c_int32_t), &
                  int(len(severity), c_int32_t))
    call expectInteger("errors after a notice", getNumberOfErrors(), 0)

    ! The deck gives the unit one input too many.
    info = 0
    info(ZODIRA_INFO_UNIT_NUMBER) = 5
    info(ZODIRA_INFO_TYPE_NUMBER) = 274
    info(ZODIRA_INFO_INPUTS) = 3
    info(ZODIRA_INFO_PARAMETERS) = 2
    call TYPECK(checkCounts, info, inputs, parameters, derivatives)
    call expectInteger("errors after the type check", getNumberOfErrors(), 1)
    call expectInteger("error found", errorFound(), -1)
  end subroutine checkReports

  subroutine checkLog()
    character(len=*), parameter :: expected(11) = [character(len=200) :: &
      "", &
      "*** Notice at time        :         0.000000", &
      "    Generated by Unit     :     7", &
      "    Generated by Type     :   274", &
      "    Message               : Written by a Fortran component", &
      "", &
      "*** Fatal Error at time   :         0.000000", &
      "    Generated by Unit     :     5", &
      "    Generated by Type     :   274", &
      "    ZODIRA Message    103 : The ZODIRA TYPE checking routine has found an inconsistency in the " // &
      "specified component between the input file and the information expected by the Type", &
      "    Reported information  : An illegal number of INPUTS has been specified for this component. " // &
      "Please check the component configuration. 2 INPUTS are required and 3 were specified."]
    character(len=1000) :: line
    character(len=20) :: label
    integer :: logUnit, status, number

    open (newunit=logUnit, file="log", status="old", action="read", iostat=status)
    if (status /= 0) then
      call fail("the log file cannot be opened")
      return
    end if
    do number = 1, size(expected)
      read (logUnit, '(a)', iostat=status) line
      if (status /= 0) then
        write (label, '(a, i0)') "log line ", number
        call fail(trim(label) // " is missing")
        exit
      end if
      ! A line ending of the platform's text files may leave a carriage return behind.
      if (index(line, achar(13)) > 0) line(index(line, achar(13)):) = ""
      write (label, '(a, i0)') "log line ", number
      call expectText(trim(label), line, trim(expected(number)))
    end do
    read (logUnit, '(a)', iostat=status) line
    if (status == 0) call fail('the log goes on after the last line expected: "' // trim(line) // '"')
    close (logUnit)
  end subroutine checkLog

end program fortran_caller
